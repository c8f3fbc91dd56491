// Drives an exported page as a learner on a desktop and on a phone: the transcript, the
// address, the live region, the key's button and taps, the browser's own keys, a key the
// browser keeps, Space at the end, the page inside an iframe.
// node web_page_learner.cjs PUPPETEER_CORE CHROMIUM PAGE COMMENTARY_TEXT PHONE_SCREENSHOT
// The page's tutorial: Enter, a commentary, Ctrl-W, "a". Prints "ok ..." or "FAIL ...".
"use strict";

const [puppeteerPath, chromium, pagePath, commentaryText, phoneShot, longPath] = process.argv.slice(2);
const puppeteer = require(puppeteerPath);
const fs = require("fs");
const path = require("path");
const url = require("url");

let failures = 0;
function check(ok, what, detail) {
  console.log((ok ? "ok " : "FAIL ") + what + (ok || detail === undefined ? "" : "\n" + detail));
  if (!ok) failures++;
}

const stopOf = (frame) => frame.evaluate(() => document.getElementById("screen").dataset.stop);
const liveOf = (frame) => frame.evaluate(() => document.getElementById("live").textContent);
async function reaches(frame, stop, what) {
  try {
    await frame.waitForFunction((s) => document.getElementById("screen").dataset.stop === s, { timeout: 15000 }, String(stop));
    check(true, what);
    return true;
  } catch (e) {
    check(false, what, "the page is at " + (await stopOf(frame)));
    return false;
  }
}

// The web player's own start button (a large play sign) must never stand over the screen:
// the page plays and pauses the player itself.
async function noStartButton(frame, what) {
  const shown = await frame.evaluate(() => {
    const el = document.querySelector("#screen .ap-overlay-start");
    if (!el || el.getClientRects().length === 0) return false;
    const style = getComputedStyle(el);
    return style.visibility !== "hidden" && Number(style.opacity) > 0;
  });
  check(!shown, what + ": no start button over the screen");
}

// Whether the page took the key from the browser: a listener behind the page's own sees it.
async function pressedAndPrevented(page, keys) {
  await page.evaluate(() => {
    window.lastPrevented = null;
    window.addEventListener("keydown", (ev) => { window.lastPrevented = ev.defaultPrevented; }, { once: true });
  });
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
  return page.evaluate(() => window.lastPrevented);
}

async function desktop(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  const href = url.pathToFileURL(pagePath).href;
  await page.goto(href);
  if (!(await reaches(page, 0, "desktop: stops at stop 1"))) return;
  await noStartButton(page, "desktop, stop 1");

  const links = await page.evaluate(() => [...document.querySelectorAll("#transcript a")].map((a) => [a.getAttribute("href"), a.textContent]));
  check(JSON.stringify(links.map((l) => l[0])) === JSON.stringify(["#stop-1", "#stop-2", "#stop-3", "#stop-4"]),
        "the transcript links every stop", JSON.stringify(links));
  check(links[0][1] === "Press <Enter>" && links[1][1] === commentaryText, "the transcript says what each stop waits for", JSON.stringify(links));
  check((await page.evaluate(() => location.hash)) === "#stop-1", "the address follows to stop 1");
  const live = await liveOf(page);
  check(live === "Press <Enter>", "the live region says the key, and no screen", live);
  check(await page.evaluate(() => document.getElementById("screen").getAttribute("aria-hidden") === "true"),
        "the web player's screen is out of the accessibility tree");

  check((await pressedAndPrevented(page, ["Control", "Equal"])) === false, "Ctrl+= stays the browser's at a stop for another key");
  check((await pressedAndPrevented(page, ["Control", "KeyF"])) === false, "Ctrl+F stays the browser's");
  check((await stopOf(page)) === "0", "neither passes the stop");
  // The page takes its key before any listener behind it (null: not seen) or prevents it.
  check((await pressedAndPrevented(page, ["Enter"])) !== false, "the stop's key is the page's");

  if (!(await reaches(page, 1, "Enter passes to the commentary"))) return;
  await noStartButton(page, "desktop, the commentary");
  check((await liveOf(page)) === commentaryText, "the live region says the commentary's text", await liveOf(page));
  check((await page.evaluate(() => location.hash)) === "#stop-2", "the address follows to stop 2");
  check(await page.evaluate(() => document.querySelector("#transcript a[aria-current]").getAttribute("href") === "#stop-2"),
        "the transcript marks the current stop");
  await page.click("#stage");
  if (!(await reaches(page, 2, "a click on the screen passes the commentary"))) return;

  const prompt = await page.evaluate(() => document.getElementById("prompt").textContent);
  check(prompt.includes("keeps that key") && prompt.includes("Space"), "a Ctrl-W stop says so at once and offers Space", prompt);
  check((await liveOf(page)).includes("Space"), "and says it in the live region", await liveOf(page));
  await page.keyboard.press("Space");
  if (!(await reaches(page, 3, "Space passes the Ctrl-W stop"))) return;
  check((await page.evaluate(() => document.getElementById("key").textContent)) === "<a>", "the key's button names it");
  await page.click("#key");
  if (!(await reaches(page, "end", "the key's button passes the stop, and the tutorial ends"))) return;
  await noStartButton(page, "desktop, the end");
  await page.keyboard.press("Space");
  if (await reaches(page, 0, "Space at the end plays it again")) await noStartButton(page, "desktop, played again");

  // Opening at a stop, and the transcript as links.
  const second = await browser.newPage();
  await second.goto(href + "#stop-3");
  if (await reaches(second, 2, "#stop-3 opens at stop 3")) await noStartButton(second, "opened at #stop-3");
  await second.keyboard.press("Space");
  if (await reaches(second, 3, "Space passes the stop it opened at")) await noStartButton(second, "the stop after #stop-3");
  await second.click('#transcript a[href="#stop-2"]');
  if (await reaches(second, 1, "a link of the transcript goes to its stop")) await noStartButton(second, "gone to from the transcript");
  check((await second.evaluate(() => location.hash)) === "#stop-2", "and the address follows");

  // Inside an iframe of another page: keys go to it once it has focus.
  const host = path.join(path.dirname(pagePath), "host.html");
  fs.writeFileSync(host, '<!DOCTYPE html><html><body><h1>Docs</h1><iframe src="' + path.basename(pagePath) +
                         '" title="Tutorial" width="900" height="700" style="border:0"></iframe></body></html>');
  const framed = await browser.newPage();
  await framed.goto(url.pathToFileURL(host).href);
  const frame = await (await framed.$("iframe")).contentFrame();
  if (await reaches(frame, 0, "in an iframe: stops at stop 1")) {
    await (await frame.$("#stage")).click();
    await framed.keyboard.press("Enter");
    await reaches(frame, 1, "in an iframe: the key passes once the frame has focus");
  }
}

async function phone(browser) {
  const page = await phonePage(browser);
  await page.goto(url.pathToFileURL(pagePath).href);
  if (!(await reaches(page, 0, "phone: stops at stop 1"))) return;
  const sizes = await page.evaluate(() => ({
    screen: document.querySelector("#screen .ap-player").getBoundingClientRect().width,
    page: document.documentElement.scrollWidth,
    hint: getComputedStyle(document.getElementById("landscape")).display,
    viewport: document.querySelector('meta[name="viewport"]').content,
  }));
  check(sizes.screen <= 390 && sizes.page <= 390, "the 80 x 25 screen fits the phone's width", JSON.stringify(sizes));
  check(sizes.hint !== "none", "a hint suggests landscape", sizes.hint);
  check(!/user-scalable=no|maximum-scale=1/.test(sizes.viewport), "pinch zoom is allowed", sizes.viewport);
  const button = await page.evaluate(() => document.getElementById("key").getBoundingClientRect().height);
  check(button >= 44, "the key's button is large enough for a finger", String(button));
  await page.screenshot({ path: phoneShot, fullPage: false });
  await noStartButton(page, "phone, stop 1");
  await page.tap("#key");
  if (!(await reaches(page, 1, "a tap on the key's name passes the stop"))) return;
  await page.tap("#stage");
  await reaches(page, 2, "a tap passes the commentary");

  const atStop = await phonePage(browser);
  await atStop.goto(url.pathToFileURL(pagePath).href + "#stop-4");
  if (!(await reaches(atStop, 3, "phone: #stop-4 opens at stop 4"))) return;
  await noStartButton(atStop, "phone, opened at #stop-4");
  await atStop.tap("#key");
  if (await reaches(atStop, "end", "phone: a tap on the key's name there plays to the end")) await noStartButton(atStop, "phone, the end");
}

// Opened at a stop far down a long transcript, the transcript shows it, while the page
// stays at the screen and the focus stays where it was.
async function farStop(page, what) {
  await page.goto(url.pathToFileURL(longPath).href + "#stop-30");
  if (!(await reaches(page, 29, what + ": #stop-30 opens at stop 30"))) return;
  await page.waitForFunction(() => document.querySelector("#transcript a[aria-current]"), { timeout: 15000 });
  const seen = await page.evaluate(() => {
    const box = document.getElementById("transcript").getBoundingClientRect();
    const link = document.querySelector("#transcript a[aria-current]");
    const item = link.getBoundingClientRect();
    return { href: link.getAttribute("href"), inside: item.top >= box.top && item.bottom <= box.bottom,
             pageTop: window.scrollY, focus: document.activeElement === link, first: document.querySelector('#transcript a[href="#stop-1"]').getBoundingClientRect().bottom > box.top };
  });
  check(seen.href === "#stop-30", what + ": the transcript marks stop 30", JSON.stringify(seen));
  check(seen.inside && !seen.first, what + ": and scrolls it into view", JSON.stringify(seen));
  check(seen.pageTop === 0 && !seen.focus, what + ": the page itself stays at the screen, the focus where it was", JSON.stringify(seen));
  await page.click("#key");
  await reaches(page, 30, what + ": the key's button goes on from there");
  const next = await page.evaluate(() => {
    const box = document.getElementById("transcript").getBoundingClientRect();
    const item = document.querySelector("#transcript a[aria-current]").getBoundingClientRect();
    return item.top >= box.top && item.bottom <= box.bottom;
  });
  check(next, what + ": the transcript follows to stop 31");
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false },
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36",
  });
  return page;
}

(async () => {
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    await desktop(browser);
    await phone(browser);
    const wide = await browser.newPage();
    await wide.setViewport({ width: 1280, height: 900 });
    await farStop(wide, "desktop, a long tutorial");
    await farStop(await phonePage(browser), "phone, a long tutorial");
  } finally {
    await browser.close();
  }
  process.exit(failures === 0 ? 0 : 1);
})().catch((e) => {
  console.log("FAIL " + e.stack);
  process.exit(1);
});
