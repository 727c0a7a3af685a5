// What the browser tests share: a static server for build/web on 127.0.0.1, the machine's
// chromium driven by puppeteer-core, the page's console lines, and the native program's run of
// the same game for comparison.
import { spawnSync, execFileSync } from "node:child_process";
import { createReadStream, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { after, before } from "node:test";

const modules = process.env.NODE_PATH || join(import.meta.dirname, "../../build/web-test/node_modules");
const require = createRequire(join(resolve(modules), "noop.js"));
const puppeteer = require("puppeteer-core");

export const webDir = process.env.EM_WEB_DIR || join(import.meta.dirname, "../../build/web");
export const nativeProgram =
  process.env.EM_NATIVE_PROGRAM || join(import.meta.dirname, "../../build/release/epoch-miner");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

/** Serves webDir on 127.0.0.1 at a free port; resolves to { url, close }. */
export function serve() {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname));
    const file = join(webDir, path === "/" ? "index.html" : path);
    if (!file.startsWith(webDir)) {
      res.writeHead(403).end();
      return;
    }
    let size;
    try {
      size = statSync(file).size;
    } catch {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-store",
    });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).stdout.trim();
    if (found) return found;
  }
  throw new Error("no chromium on PATH (scripts/setup --web installs it; CHROMIUM=path picks another)");
}

/**
 * Headless chromium with WebGL 2 on the CPU, a profile of its own (removed by close), a phone's
 * portrait window and touch. Resolves to { browser, page, console, close }; console collects
 * the page's console lines as they come.
 */
export async function openBrowser({ width = 540, height = 960 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "epoch-miner-chromium-"));
  const args = [
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--ignore-gpu-blocklist",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--no-first-run",
    "--autoplay-policy=user-gesture-required",
    // A page in the background of a headless browser keeps its frames coming.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    `--window-size=${width},${height}`,
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: { width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 1 },
    protocolTimeout: 300000,
  });
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  return {
    browser,
    page,
    console: lines,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * A test file's page: before its tests, the server and a browser (openBrowser's) are opened,
 * then `setUp` runs if given; after them both are closed. The returned object's `server` and
 * `browser` are set once open. Call it at the top of the file.
 */
export function servedPage(setUp) {
  const opened = {};
  before(async () => {
    opened.server = await serve();
    opened.browser = await openBrowser();
    await setUp?.();
  });
  after(async () => {
    await opened.browser?.close();
    await opened.server?.close();
  });
  return opened;
}

/** The JSON trace records among console lines. */
export function traceRecords(lines) {
  const out = [];
  for (const line of lines) {
    if (!line.startsWith("{")) continue;
    try {
      out.push(JSON.parse(line));
    } catch {
      // a console line that only looks like JSON
    }
  }
  return out;
}

/** Waits until the page's run has ended (the game's last frame); its exit code. */
export async function runEnded(page, timeoutMs) {
  await page.waitForFunction(() => window.emRunEnded !== undefined, { timeout: timeoutMs, polling: 500 });
  return page.evaluate(() => window.emRunEnded);
}

/** Waits until the page has drawn `frames` frames. */
export async function framesDrawn(page, frames, timeoutMs = 120000) {
  await page.waitForFunction((n) => window.emFrames && window.emFrames() >= n, { timeout: timeoutMs, polling: 100 }, frames);
}

/** The native program's trace records for the same arguments, headless. */
export function nativeTrace(args) {
  const dir = mkdtempSync(join(tmpdir(), "epoch-miner-native-"));
  try {
    const trace = join(dir, "trace.jsonl");
    execFileSync(nativeProgram, ["--headless", ...args, "--trace", trace], {
      env: { ...process.env, SDL_VIDEODRIVER: "offscreen" },
      stdio: ["ignore", "ignore", "inherit"],
      timeout: 300000,
    });
    return traceRecords(readFileSync(trace, "utf8").split("\n"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
