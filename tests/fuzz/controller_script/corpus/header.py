# name = Pad 12 Mk2 DEV
# supportedHardwareIds = F0 7E 7F 06 02 00 20 6B 02 00 04, 00 20 6B 02
import device
