// Load time and JS heap of pages in headless Chromium, five rounds each, interleaved:
// node page_load.cjs PUPPETEER_CORE PAGE.html... (the time runs from the start of the
// navigation until the web player shows the screen's first text; the heap after a GC).
const puppeteer = require(process.argv[2]);
(async () => {
  const b = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--js-flags=--expose-gc"] });
  for (const round of [1, 2, 3, 4, 5]) {
    for (const file of process.argv.slice(3)) {
      const p = await b.newPage();
      await p.setViewport({ width: 1000, height: 800 });
      const t0 = Date.now();
      await p.goto("file://" + file);
      await p.waitForFunction(() => [...document.querySelectorAll(".ap-term-text .ap-line")].some((l) => l.textContent.trim() !== ""), { timeout: 60000, polling: 5 });
      const load = Date.now() - t0;
      await new Promise((r) => setTimeout(r, 500));
      await p.evaluate(() => window.gc && window.gc());
      const m = await p.metrics();
      console.log(round, file.split("/").pop(), "load", load, "ms heap", (m.JSHeapUsedSize / 1048576).toFixed(1), "MB");
      await p.close();
    }
  }
  await b.close();
})();
