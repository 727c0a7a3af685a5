// Progress lives in the browser's IndexedDB: a level won in the page is still won after a
// reload (the menu starts level 2, the money is there), and the store never holds half a save.
import assert from "node:assert/strict";
import { test } from "node:test";
import { framesDrawn, runEnded, servedPage, traceRecords } from "./harness.mjs";

const opened = servedPage();

const readStore = (page) =>
  page.evaluate(() => {
    try {
      return JSON.parse(FS.readFile("/save/preferences.json", { encoding: "utf8" }));
    } catch (e) {
      return null;
    }
  });

test("after a win, a reload shows level 2 and the money won", { timeout: 600000 }, async () => {
  const { server, browser } = opened;
  const { page, console: lines } = browser;
  // The autopilot plays level 1 into the player's own store (save=1).
  await page.goto(server.url + "?scene=Game&bot=good&level=0&levels=1&seed=3&mute=1&save=1&trace=console&headless=1");
  assert.equal(await runEnded(page, 540000), 0, lines.slice(-20).join("\n"));
  const won = traceRecords(lines).find((r) => r.event === "level_end");
  assert.equal(won?.won, true);
  // The last save has reached IndexedDB once no copy is running or asked for.
  await page.waitForFunction(() => window.emSavesStored > 0 && !window.emSavesPending(), { timeout: 60000 });

  const from = lines.length;
  await page.goto(server.url + "?mute=1&trace=console");
  await framesDrawn(page, 10, 240000);
  const started = traceRecords(lines.slice(from)).find((r) => r.name === "level_started");
  assert.equal(started?.levelId, 1, "the menu after the reload starts level 2");
  const store = await readStore(page);
  assert.equal(store?.CurrentLevelID, 1);
  const paid = traceRecords(lines).filter((r) => r.event === "gain_paid").pop();
  assert.equal(store?.MoneyData_Value, paid?.stored);
  assert.ok(store.MoneyData_Value > 0);
});
