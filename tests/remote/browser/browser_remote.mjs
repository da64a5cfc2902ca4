// The browser interface in Chromium against a running control server.
// Usage: node browser_remote.mjs PORT CERTIFICATE PASSWORD
// Chromium trusts only the generated certificate's key. Prints each failed
// check; exits 1 on any.
import { execFileSync } from "node:child_process";
import http from "node:http";
import { chromium } from "playwright-core";

const [port, cert, password] = process.argv.slice(2);
const origin = `https://localhost:${port}`;
const failures = [];
const check = (condition, text) => { if (!condition) failures.push(text); };

const spki = execFileSync("sh", ["-c",
  `openssl x509 -in "$1" -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64`,
  "sh", cert]).toString().trim();
const browser = await chromium.launch({
  executablePath: process.env.VIRODAD_CHROMIUM || "/usr/bin/chromium",
  args: ["--no-sandbox", `--ignore-certificate-errors-spki-list=${spki}`],
});

// A second client of the same server: a raw WebSocket from a page of the server's own origin.
async function secondClient(page, commands) {
  return page.evaluate(async ({ password, commands }) => {
    const ws = new WebSocket(`wss://${location.host}/v1/control`);
    const answers = [];
    await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
    const ask = (message) => new Promise((resolve) => {
      ws.onmessage = (event) => {
        const reply = JSON.parse(event.data);
        if (reply.type !== "event") resolve(reply);
      };
      ws.send(JSON.stringify(message));
    });
    answers.push(await ask({ type: "auth", id: "a", params: { password } }));
    for (const [i, [method, params]] of commands.entries())
      answers.push(await ask({ type: "cmd", id: String(i), method, params }));
    ws.close();
    return answers.map((a) => a.ok);
  }, { password, commands });
}

try {
  const page = await (await browser.newContext()).newPage();
  await page.goto(`${origin}/`);
  await page.waitForSelector("#signin:not([hidden])", { timeout: 10000 });
  // The server closes a connection left waiting for its sign-in (the test
  // server's limit is 1 s); the form stays and signs in on a new one.
  await page.waitForTimeout(1500);
  check(!(await page.isHidden("#signin")), "the sign-in form went away when the waiting connection closed");
  await page.fill("#password", password + "x");
  await page.click("#signin button");
  await page.waitForFunction(() => document.getElementById("signin-error").textContent !== "", null, { timeout: 10000 });
  check(await page.isHidden("#remote"), "a wrong password opened the remote");
  await page.fill("#password", password);
  await page.click("#signin button");
  await page.waitForSelector("#remote:not([hidden])", { timeout: 10000 });
  check((await page.textContent("#status")) === "Connected", "status after sign-in");
  await page.waitForFunction(() => document.querySelectorAll("#tracks li").length === 2, null, { timeout: 10000 });

  // Changes made by another client show up here.
  const other = await (await browser.newContext()).newPage();
  await other.goto(`${origin}/`);
  const ok = await secondClient(other, [["track.setVolume", { trackIndex: 1, value: 1.5 }], ["transport.start", {}]]);
  check(ok.every(Boolean), `second client's commands: ${ok}`);
  try {
    await page.waitForFunction(() => {
      const fader = document.querySelectorAll("#tracks li input")[1];
      return fader && Number(fader.value) === 1.5 && document.getElementById("play").classList.contains("active");
    }, null, { timeout: 5000 });
  } catch { failures.push("the fader and the transport did not follow the second client"); }

  await secondClient(other, [["transport.stop", {}]]);
  await page.waitForFunction(() => !document.getElementById("play").classList.contains("active"), null, { timeout: 5000 })
    .catch(() => failures.push("stop by the second client did not show"));
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("play").classList.contains("active"), null, { timeout: 5000 })
    .catch(() => failures.push("Play did not start the transport"));

  // A page of another origin cannot open the control socket.
  const foreign = http.createServer((_, res) => { res.setHeader("Content-Type", "text/html"); res.end("<p>elsewhere</p>"); });
  await new Promise((resolve) => foreign.listen(0, "127.0.0.1", resolve));
  const stranger = await (await browser.newContext()).newPage();
  await stranger.goto(`http://127.0.0.1:${foreign.address().port}/`);
  const opened = await stranger.evaluate((url) => new Promise((resolve) => {
    const ws = new WebSocket(url);
    ws.onopen = () => resolve(true);
    ws.onerror = () => resolve(false);
    ws.onclose = () => resolve(false);
  }), `wss://localhost:${port}/v1/control`);
  check(opened === false, "a page of another origin opened the WebSocket");
  foreign.close();
} catch (e) {
  failures.push(`error: ${e.message}`);
} finally {
  await browser.close();
}

for (const f of failures) console.log(`FAILED: ${f}`);
process.exit(failures.length ? 1 : 0);
