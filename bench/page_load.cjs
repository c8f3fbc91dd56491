// Load time, JS heap and the seek to the last stop of pages in headless Chromium, five
// rounds each, interleaved: node page_load.cjs PUPPETEER_CORE LAST_KEY_SECONDS STOPS PAGE.html...
// The load runs from the start of the navigation until the web player shows the screen's
// first text; the heap is taken after a GC. The seek: an exported page is sent to its last
// stop through its address (#stop-STOPS) and timed until it stands there; a page of the stock
// player alone (window.player) seeks to LAST_KEY_SECONDS, timed until the seek is done.
const puppeteer = require(process.argv[2]);
const lastKey = Number(process.argv[3]);
const stops = Number(process.argv[4]);
(async () => {
  const b = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--js-flags=--expose-gc"] });
  for (const round of [1, 2, 3, 4, 5]) {
    for (const file of process.argv.slice(5)) {
      const p = await b.newPage();
      await p.setViewport({ width: 1000, height: 800 });
      const t0 = Date.now();
      await p.goto("file://" + file);
      await p.waitForFunction(() => [...document.querySelectorAll(".ap-term-text .ap-line")].some((l) => l.textContent.trim() !== ""), { timeout: 60000, polling: 5 });
      const load = Date.now() - t0;
      await new Promise((r) => setTimeout(r, 500));
      await p.evaluate(() => window.gc && window.gc());
      const m = await p.metrics();
      const seek = await p.evaluate(async (lastKey, stops) => {
        const t = performance.now();
        if (window.player) {
          await window.player.pause();
          await window.player.seek(lastKey);
          return performance.now() - t;
        }
        location.hash = "#stop-" + stops;
        const screen = document.getElementById("screen");
        while (screen.dataset.stop !== String(stops - 1)) await new Promise((r) => setTimeout(r, 1));
        return performance.now() - t;
      }, lastKey, stops);
      console.log(round, file.split("/").pop(), "load", load, "ms heap", (m.JSHeapUsedSize / 1048576).toFixed(1), "MB seek to the last stop", seek.toFixed(0), "ms");
      await p.close();
    }
  }
  await b.close();
})();
