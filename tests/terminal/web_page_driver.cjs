// Drives an exported page in headless Chromium as a learner would, offline from file://.
// node web_page_driver.cjs PUPPETEER_CORE CHROMIUM PAGE EXPECTED.json SCREENSHOT.png
// EXPECTED holds the stops ({label, key, screen}) and the screen at the end. Each
// check prints "ok ..." or "FAIL ..."; the exit code is 1 when any failed.
"use strict";

const [puppeteerPath, chromium, pagePath, expectedPath, screenshotPath] = process.argv.slice(2);
const puppeteer = require(puppeteerPath);
const fs = require("fs");
const url = require("url");

const expected = JSON.parse(fs.readFileSync(expectedPath, "utf8"));
let failures = 0;
function check(ok, what, detail) {
  console.log((ok ? "ok " : "FAIL ") + what + (ok || !detail ? "" : "\n" + detail));
  if (!ok) failures++;
}

// The player draws block and shade glyphs on a canvas, not as text.
function asText(screen) {
  return screen.replace(/[\u2580-\u259F\u25A0]/gu, " ");
}

// 25 rows, trailing blanks and empty lines dropped.
function comparable(screen) {
  const rows = asText(screen).split("\n").slice(0, 25);
  return rows.map((r) => r.replace(/ +$/, "")).join("\n").replace(/\n+$/, "");
}

// The key a learner presses for a stop: puppeteer's key names, with modifiers.
function keyFor(stop) {
  if (stop.label === "commentary") return ["Escape"];
  if (stop.label === "<Space?>") return ["Space"];
  const text = stop.key;
  if (text !== null) {
    const named = { "\r": "Enter", "\x1b": "Escape", "\t": "Tab", "\b": "Backspace", " ": "Space" };
    if (named[text]) return [named[text]];
    const c = text.charCodeAt(0);
    if (text.length === 1 && c >= 1 && c <= 26) return ["Control", "Key" + String.fromCharCode(c + 64)];
    return [text];
  }
  const name = stop.label.slice(1, -1);
  const arrows = { Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", PgUp: "PageUp", PgDn: "PageDown", Ins: "Insert", Del: "Delete" };
  const parts = name.split("-");
  const key = parts.pop();
  const mods = parts.map((m) => ({ Ctrl: "Control", Alt: "Alt", Shift: "Shift" })[m]);
  const code = arrows[key] || (/^[A-Z]$/.test(key) ? "Key" + key : /^[0-9]$/.test(key) ? "Digit" + key : key);
  return [...mods, code];
}

async function press(page, keys) {
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

(async () => {
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 680 });
    const outside = [];
    await page.setRequestInterception(true);
    page.on("request", (r) => {
      if (r.url().startsWith("file:") || r.url().startsWith("data:")) return r.continue();
      outside.push(r.url());
      return r.abort();
    });
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));

    const screenText = () => page.evaluate(() => {
      const rows = [...document.querySelectorAll(".ap-term-text .ap-line")];
      return rows.map((row) => {
        const cells = Array(80).fill(" ");
        for (const span of row.children) {
          const at = Number(span.style.getPropertyValue("--offset"));
          [...span.textContent].forEach((c, i) => { cells[at + i] = c; });
        }
        return cells.join("");
      }).join("\n");
    });
    const stopShown = () => page.evaluate(() => document.getElementById("screen").dataset.stop);
    const prompt = () => page.evaluate(() => document.getElementById("prompt").textContent);
    async function waitForStop(stop, what) {
      try {
        await page.waitForFunction((s) => document.getElementById("screen").dataset.stop === s, { timeout: 15000 }, String(stop));
        return true;
      } catch (e) {
        check(false, what, "the page is at " + (await stopShown()) + ": " + (await prompt()));
        return false;
      }
    }
    // The player draws on its next animation frame: wait until the screen has settled.
    async function expectScreen(want, what) {
      const goal = comparable(want);
      let got = "";
      for (let i = 0; i < 40; i++) {
        got = comparable(await screenText());
        if (got === goal) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      check(got === goal, what, "--- the page:\n" + got + "\n--- expected:\n" + goal);
    }

    await page.goto(url.pathToFileURL(pagePath).href);
    const stops = expected.stops;
    let wrongKeyTried = false;
    for (let i = 0; i < stops.length; i++) {
      const stop = stops[i];
      if (!(await waitForStop(i, "reaches stop " + (i + 1) + " " + stop.label))) break;
      await expectScreen(stop.screen, "stop " + (i + 1) + " " + stop.label + " shows its screen");
      const p = await prompt();
      check(p.includes(stop.label === "commentary" ? "key" : stop.label), "stop " + (i + 1) + " names its key", p);
      if (i === 0) {
        await page.screenshot({ path: screenshotPath });
        await expectScreen(stop.screen, "the screenshot's stop reads as expected");
      }
      if (!wrongKeyTried && stop.key !== null && stop.label !== "commentary") {
        wrongKeyTried = true;
        const wrong = stop.key === "q" ? "z" : "q";
        await page.keyboard.press(wrong);
        const flashed = await page.evaluate(() => document.getElementById("screen").classList.contains("wrong"));
        await new Promise((r) => setTimeout(r, 400));
        check(flashed, "a wrong key at stop " + (i + 1) + " flashes the screen");
        check((await stopShown()) === String(i), "a wrong key at stop " + (i + 1) + " holds the page there");
        await expectScreen(stop.screen, "the screen stays after the wrong key");
      }
      await press(page, keyFor(stop));
    }
    if (failures === 0) {
      check(await waitForStop("end", "plays to the end"), "every stop reached and the end played");
      await expectScreen(expected.end, "the end shows the tutorial's last screen");

      await page.click("#back");
      const last = stops.length - 1;
      if (await waitForStop(last, "back one stop from the end")) {
        await expectScreen(stops[last].screen, "back one stop shows the last stop's screen");
      }
      await page.click("#back");
      if (last >= 1 && (await waitForStop(last - 1, "back once more"))) {
        await expectScreen(stops[last - 1].screen, "back again shows the stop before");
      }
      await page.click("#restart");
      if (await waitForStop(0, "restart")) {
        await expectScreen(stops[0].screen, "restart shows the first stop again");
      }
    }
    check(outside.length === 0, "nothing is fetched but the page itself", outside.join("\n"));
    check(errors.length === 0, "no errors in the page", errors.join("\n"));
  } finally {
    await browser.close();
  }
  process.exit(failures === 0 ? 0 : 1);
})().catch((e) => {
  console.log("FAIL " + e.stack);
  process.exit(1);
});
