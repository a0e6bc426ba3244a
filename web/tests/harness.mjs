// Shared by the browser tests: a `game serve` on a fresh data folder, Debian's Chromium driven by
// playwright-core, and small waits on what the page shows.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync, existsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const artifacts = join(repo, 'build', 'web-test');

function findChromium() {
  if (process.env.LIFESIM_CHROMIUM) return process.env.LIFESIM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (install it with `make setup`, or set LIFESIM_CHROMIUM)');
}

// Starts the game's server; resolves once it has said where it listens.
// A test run that is stopped (ctest's timeout, Ctrl-C) takes its game servers with it.
const servers = new Set();
process.on('exit', () => { for (const c of servers) c.kill('SIGTERM'); });
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));

// Tests play the game itself unless `adverts` is set: the networks then fill nothing. `device` is a
// device profile (assets/devices/) to play on in place of the default one.
export async function startGame(game, { adverts = false, device = null } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'lifesim-web-'));
  const data = join(folder, 'data');
  const noAdverts = fileURLToPath(new URL('../../assets/ads/nofill.json', import.meta.url));
  const options = adverts ? [] : ['--networks', noAdverts];
  if (device) {
    writeFileSync(join(folder, 'device.json'), JSON.stringify(device));
    options.push('--device', join(folder, 'device.json'));
  }
  const child = spawn(game, ['--data', data, ...options, 'serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  servers.add(child);
  child.on('exit', () => servers.delete(child));
  let output = '';
  const url = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`game serve said nothing useful: ${output}`)), 60000);
    const read = (chunk) => {
      output += chunk;
      const m = output.match(/open (http:\/\/\S+)/);
      if (m) { clearTimeout(timer); ok(m[1]); }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', (c) => { output += c; });
    child.on('exit', (code) => fail(new Error(`game serve ended (${code}): ${output}`)));
  });
  return {
    url,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((ok) => { if (child.exitCode !== null) ok(); else child.on('exit', ok); });
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export async function openBrowser() {
  // Headless Chromium draws WebGL in software by itself; forcing the ANGLE back end slows every frame.
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

export async function newPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  page.errors = errors;
  return page;
}

// The element drawn for the object at `path`.
export const ui = (path) => `#ui [data-path="${path}"]`;

export async function run(tests) {
  mkdirSync(artifacts, { recursive: true });
  const only = process.argv.slice(2).filter((a) => !a.startsWith('--'));
  const gameArg = process.argv.find((a) => a.startsWith('--game='));
  const game = gameArg ? gameArg.slice(7) : join(repo, 'build/release/app/game');
  if (!existsSync(game)) throw new Error(`no game executable at ${game} (build first)`);
  let failed = 0;
  const browser = await openBrowser();
  try {
    for (const [name, fn] of Object.entries(tests)) {
      if (only.length && !only.includes(name)) continue;
      // A test may name the device it plays on (`fn.device`); tests about adverts get networks that fill.
      const server = await startGame(game, { adverts: name.includes('advert'), device: fn.device });
      const page = await newPage(browser, server.url);
      const started = Date.now();
      try {
        await fn(page, server);
        if (page.errors.length) throw new Error(`page errors: ${page.errors.join('; ')}`);
        console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${name}: ${e.stack || e}`);
        await page.screenshot({ path: join(artifacts, `${name}-failure.png`) }).catch(() => {});
      } finally {
        await page.close();
        await server.stop();
      }
    }
  } finally {
    await browser.close();
  }
  process.exitCode = failed ? 1 : 0;
}
