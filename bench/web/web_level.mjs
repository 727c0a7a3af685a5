// Level 1 in headless Chromium at 540x960: the good autopilot with seed 3 plays, drawn every
// frame, for --frames frames (default 600); prints finished frames per second (a frame counts
// when its animation-frame callback, in which the game draws it, has returned and the browser
// has started the next one), the mean and 99th-percentile frame time, the time from the
// navigation to the first frame, and the page's download size, gzip-compressed.
//
//   scripts/web bench [--frames N] [--aa fxaa|msaa|off]
// The native figure of the same run: build/release/bench/game_render_bench --size 540x960.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { framesDrawn, openBrowser, serve, webDir } from "../../tests/web/harness.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] ? args[i + 1] : fallback;
};
const frames = Number(option("--frames", "600"));
const aa = option("--aa", "");

let bytes = 0, gzipped = 0;
for (const f of readdirSync(webDir)) {
  const data = readFileSync(join(webDir, f));
  bytes += data.length;
  gzipped += gzipSync(data, { level: 9 }).length;
}

const server = await serve();
const browser = await openBrowser();
try {
  const { page } = browser;
  const query = `?bot=good&level=0&levels=1&seed=3&mute=1${aa ? "&aa=" + aa : ""}`;
  await page.goto(server.url + query);
  const first = await page.waitForFunction(() => window.emFirstFrameMs, { timeout: 300000 });
  const startMs = await first.jsonValue();
  // The first 30 frames warm up (shaders, the first uploads) and are not counted.
  await framesDrawn(page, frames + 31, 3600000);
  const ends = (await page.evaluate(() => emFrameEnds())).slice(30, 30 + frames + 1);
  const times = ends.slice(1).map((t, i) => t - ends[i]).sort((a, b) => a - b);
  const total = ends[ends.length - 1] - ends[0];
  const p99 = times[Math.min(times.length - 1, Math.floor(times.length * 0.99))];
  console.log(
    `web_level: 540x960 aa=${aa || "auto"} frames=${times.length} fps=${(times.length / (total / 1000)).toFixed(1)} ` +
      `mean_ms=${(total / times.length).toFixed(1)} p99_ms=${p99.toFixed(1)} first_frame_ms=${startMs.toFixed(0)} ` +
      `download_bytes=${bytes} download_gzip_bytes=${gzipped}`,
  );
} finally {
  await browser.close();
  await server.close();
}
