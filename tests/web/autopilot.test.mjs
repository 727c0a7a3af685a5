// The page plays the same game as the program: the good autopilot wins level 1 with seed 3, and
// what happened (gates, mining, the shaft, the end and its money) is what the native headless
// run of the same seed traced, frame for frame.
import assert from "node:assert/strict";
import { test } from "node:test";
import { nativeTrace, runEnded, servedPage, traceRecords } from "./harness.mjs";

const run = ["--bot", "good", "--level", "0", "--levels", "1", "--seed", "3"];
// Fast-forwarded (headless=1): the same fixed frames, only the last one drawn.
const query = "?scene=Game&bot=good&level=0&levels=1&seed=3&trace=console&mute=1&headless=1";
// The events one game logic decides; sounds, haptics and coins' flight are its echoes.
const decided = new Set(["level_start", "gate_hit", "mining_gate", "blocks_hit", "blocks_shatter",
                         "shaft_step", "gem_paid", "ending_start", "ending_win", "level_end", "gain_paid"]);

const opened = servedPage();

test("the good autopilot wins level 1 in the browser as it does natively", { timeout: 600000 }, async () => {
  const { server, browser } = opened;
  await browser.page.goto(server.url + query);
  assert.equal(await runEnded(browser.page, 540000), 0, browser.console.slice(-20).join("\n"));
  const web = traceRecords(browser.console);
  const native = nativeTrace(run);

  const end = (records) => records.find((r) => r.event === "level_end");
  assert.ok(end(web), "the page traced no level_end");
  assert.equal(end(web).won, true);
  assert.deepEqual(end(web), end(native));

  const story = (records) => records.filter((r) => decided.has(r.event)).map((r) => JSON.stringify(r));
  assert.deepEqual(story(web), story(native));
  assert.ok(story(web).some((line) => line.includes('"shaft_step"')), "no shaft was mined");
});
