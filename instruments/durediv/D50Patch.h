/*
 * Declares the plain data types that carry a patch from SysEx bytes to decoded fields, and the
 * functions that do the converting. Messages are parsed into address and data pairs, a memory
 * image holds bytes from a base address, and each patch is decoded from a 448-byte block. A patch
 * keeps both its decoded fields and those raw bytes, so code that changes one must change the
 * other.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Virodad::DURediv
{
constexpr int patchBytes = 448;

struct ToneChorus
{
    int type = 0, rate = 0, depth = 0, balance = 0;
};

struct PatchTone
{
    std::string name;
    std::array<std::uint8_t, 64> common {};
    int structure = 1;
    bool ringModulation = false;
    std::array<std::uint8_t, 64> partial1 {};
    bool partial1IsPcm = false;
    bool partial1On = false;
    std::array<std::uint8_t, 64> partial2 {};
    bool partial2IsPcm = false;
    bool partial2On = false;
    int partialBalance = 50;

    // Read from the common block on each call, so there is no separate chorus copy to keep in
    // step.
    ToneChorus chorus() const noexcept { return {common[42], common[43], common[44], common[45]}; }
};

struct Patch
{
    std::string name;
    int keyMode = 0;
    int splitPoint = 60;
    int upperKeyShift = 0;
    int lowerKeyShift = 0;
    int upperFineTune = 0;
    int lowerFineTune = 0;
    int totalVolume = 100;
    int toneBalance = 50;
    int benderRange = 0;
    int afterBendRange = 0;
    int portamentoTime = 0;
    int portamentoMode = 0;
    bool portamentoOn = false;
    int holdMode = 0;
    int outputMode = 0;
    int reverbType = 0;
    int reverbBalance = 0;
    int chaseMode = 0;
    int chaseLevel = 0;
    int chaseTime = 0;
    bool chaseOn = false;
    PatchTone upper;
    PatchTone lower;
    // The engine saves patches from these bytes alone, so a field changed without them is lost on
    // the next restore.
    std::array<std::uint8_t, patchBytes> raw {};

    // Clamped to 0..100; the raw images are kept equal to the decoded values.
    void setBalances (int tone, int upperPartials, int lowerPartials) noexcept;
};

struct Dt1Message
{
    int deviceId = 0;
    std::uint32_t address = 0;
    // Not owned: the bytes it points to must outlive the message.
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
};

struct MemoryImage
{
    std::uint32_t baseAddress = 0;
    std::vector<std::uint8_t> bytes;
};

struct PatchImport
{
    std::vector<Patch> patches;
    bool isBank = false;
    int deviceId = 0;
};

// All of these throw Error with a fixed message on the first problem.
PatchImport importPatches (const std::uint8_t* data, std::size_t size);
std::vector<Dt1Message> parseDt1Messages (const std::uint8_t* data, std::size_t size);
MemoryImage buildMemoryImage (const std::vector<Dt1Message>& messages);
std::uint8_t rolandChecksum (const std::uint8_t* address, std::size_t addressLength, const std::uint8_t* data,
                             std::size_t dataLength) noexcept;
std::string decodeName (const std::uint8_t* codes, std::size_t count);
Patch decodePatch (const std::uint8_t* patch);
PatchTone decodeTone (const std::uint8_t* patch, std::size_t partialOffset, std::size_t commonOffset);
} // namespace Virodad::DURediv
