// Phone-sized pictures of the page for the README (docs/screenshots/web-*.png): the menu, the
// run under the finger, and the win of level 1, taken from headless Chromium at 540x960.
//   node tests/web/shots.mjs [folder]     (scripts/web shots runs it after a build)
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { framesDrawn, openBrowser, runEnded, serve } from "./harness.mjs";

const folder = process.argv[2] || join(import.meta.dirname, "../../docs/screenshots");
const server = await serve();
const browser = await openBrowser();
const { page } = browser;
const shot = async (name) => {
  writeFileSync(join(folder, name), await page.screenshot({ type: "png" }));
  console.log("shots: " + join(folder, name));
};
try {
  await page.goto(server.url + "?mute=1");
  await framesDrawn(page, 40, 240000);
  await shot("web-menu.png");

  // A finger holds and steers a little to the right, as a player starting the run.
  const [w, h] = await page.evaluate(() => [innerWidth, innerHeight]);
  await page.touchscreen.touchStart(w / 2, h * 0.7);
  for (let i = 1; i <= 8; i++) {
    await page.touchscreen.touchMove(w / 2 + i * 8, h * 0.7);
    await new Promise((r) => setTimeout(r, 40));
  }
  const start = await page.evaluate(() => emFrames());
  await framesDrawn(page, start + 25, 240000);
  await shot("web-run.png");
  await page.touchscreen.touchEnd();

  // The win: the autopilot plays level 1 fast-forwarded and stops on the win screen once its
  // figures have counted up (the level ends at frame 2464; the autopilot taps Next at 2500).
  await page.goto(server.url + "?bot=good&level=0&levels=1&seed=3&mute=1&headless=1&frames=2500");
  await runEnded(page, 540000);
  await shot("web-win.png");
} finally {
  await browser.close();
  await server.close();
}
