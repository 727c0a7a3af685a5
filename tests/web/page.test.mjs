// The page as a player first sees it: after loading, a 9:16 portrait picture of the game's
// menu (not a blank canvas, not the loading cover), and a touch that steers and a tap that
// pauses.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { framesDrawn, servedPage, traceRecords, webDir } from "./harness.mjs";
import { colourSpread, decodePng } from "./png.mjs";

const shots = join(webDir, "..", "web-test", "shots");
const opened = servedPage(() => mkdirSync(shots, { recursive: true }));

test("the loaded menu is a 9:16 portrait picture of the game", { timeout: 300000 }, async () => {
  const { server, browser } = opened;
  const { page } = browser;
  await page.goto(server.url + "?mute=1");
  await framesDrawn(page, 30, 240000);
  assert.equal(await page.$eval("#loading", (e) => getComputedStyle(e).display), "none");
  const png = await page.screenshot({ type: "png" });
  writeFileSync(join(shots, "menu.png"), png);
  const picture = decodePng(png);
  assert.equal(picture.width * 16, picture.height * 9, `${picture.width}x${picture.height}`);
  const canvas = await page.$eval("#canvas", (c) => [c.width, c.height]);
  assert.equal(canvas[0] * 16, canvas[1] * 9, `canvas ${canvas}`);
  // The game's sky, runner, track and buttons: many colours, none covering most of the screen
  // (a blank canvas or the loading cover is one colour).
  const spread = colourSpread(picture);
  assert.ok(spread.colours > 200, `only ${spread.colours} colours`);
  assert.ok(spread.topShare < 0.5, `one colour covers ${Math.round(spread.topShare * 100)}%`);
});

// Waits for the first trace record matching `match` after `from` records; resolves to it.
async function traced(lines, match, from, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = traceRecords(lines.slice(from)).find(match);
    if (found) return found;
    if (Date.now() > deadline) throw new Error("not traced in time: " + match);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test("a touch drag steers the runner to either side, a tap on pause pauses", { timeout: 300000 }, async () => {
  const { server, browser } = opened;
  const { page, console: lines } = browser;
  await page.goto(server.url + "?mute=1&trace=console");
  await framesDrawn(page, 30, 240000);
  const [w, h] = await page.evaluate(() => [innerWidth, innerHeight]);
  const touch = page.touchscreen;
  const drag = async (fromX, toX, y) => {
    await touch.touchStart(fromX, y);
    for (let i = 1; i <= 10; i++) {
      await touch.touchMove(fromX + ((toX - fromX) * i) / 10, y);
      await new Promise((r) => setTimeout(r, 30));
    }
  };
  // The first touch starts the run; holding it far right takes the right gate, then far left
  // the left one.
  let from = lines.length;
  await drag(w * 0.3, w * 0.98, h * 0.7);
  const right = await traced(lines, (r) => r.event === "gate_hit", from, 120000);
  await touch.touchEnd();
  assert.equal(right.gate, "Right");
  from = lines.length;
  await drag(w * 0.98, w * 0.02, h * 0.7);
  const left = await traced(lines, (r) => r.event === "gate_hit", from, 120000);
  await touch.touchEnd();
  assert.equal(left.gate, "Left");
  writeFileSync(join(shots, "run.png"), await page.screenshot({ type: "png" }));

  // The pause button, top left.
  from = lines.length;
  const button = await page.evaluate(() => ({ x: 47, y: 51 }));
  await touch.tap(button.x, button.y);
  const pause = await traced(lines, (r) => r.event === "pause", from, 30000);
  assert.equal(pause.paused, true);
  writeFileSync(join(shots, "pause.png"), await page.screenshot({ type: "png" }));
});
