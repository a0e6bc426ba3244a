// Browser tests of `game serve`: a person plays level 0's first task with the keys, watches an advert,
// answers a native popup on a small offline phone, and the autoplay player finishes level 0 at 16x. Run by ctest (web_browser) or `node web/tests/run.mjs [--game=PATH]`.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { run, ui, artifacts, repo } from './harness.mjs';

const stateOf = (page, key) => page.evaluate((k) => window.__state.get(k), key);
const shown = (page, path) => page.locator(ui(path)).count().then((n) => n > 0);

// A click at a point of the page; resolves with the game's answer to the tap it sends.
async function clickAt(page, x, y) {
  const before = await page.evaluate(() => window.__replies || 0);
  await page.mouse.click(x, y);
  await page.waitForFunction((n) => (window.__replies || 0) > n, before, { timeout: 15000 });
  return page.evaluate(() => window.__lastReply);
}

// Where the element drawn for `path` is on the page. The page draws the screen anew as it changes: an
// element found a moment ago may be gone or not yet laid out, so look again until it has a place.
async function placeOf(page, path, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    await page.waitForSelector(ui(path), { timeout });
    const box = await page.locator(ui(path)).first().boundingBox().catch(() => null);
    if (box && box.width > 0 && box.height > 0) return box;
    if (Date.now() > end) throw new Error(`${path} never had a place on screen`);
    await page.waitForTimeout(50);
  }
}

async function tap(page, path, timeout = 10000) {
  const box = await placeOf(page, path, timeout);
  return clickAt(page, box.x + box.width / 2, box.y + box.height / 2);
}

// Taps the element until the game says it pressed that very thing: on a busy machine a tap may land while
// a panel is still on its way in, or something else still covers the point.
async function press(page, path, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const reply = await tap(page, path, Math.max(1000, end - Date.now()));
    if (reply && reply.ok && reply.pressed === path) return;
    if (Date.now() > end) throw new Error(`could not press ${path}: ${JSON.stringify(reply)}`);
    await page.waitForTimeout(250);
  }
}

async function startLevel0(page) {
  await page.waitForSelector(ui('SplashCanvas'), { timeout: 20000 });            // the splash
  await page.waitForSelector(ui('Canvas/MainPanel/PlayBtn'), { timeout: 60000 }); // then the menu
  await press(page, 'Canvas/MainPanel/PlayBtn');
  await press(page, 'Canvas/ModePanel/Mode1Btn');
  // The level offer may come first, soon or late: the level's button is pressed once nothing covers it.
  const end = Date.now() + 30000;
  for (;;) {
    if (await shown(page, 'Canvas/LevelOfferPopup/CloseBtn')) await tap(page, 'Canvas/LevelOfferPopup/CloseBtn').catch(() => null);
    const reply = await tap(page, 'Canvas/LevelPanel1/Level0', 20000);
    if (reply && reply.ok && reply.pressed === 'Canvas/LevelPanel1/Level0') return;
    if (Date.now() > end) throw new Error(`could not press level 0: ${JSON.stringify(reply)}`);
    await page.waitForTimeout(250);
  }
}

// Holds the keys that lead the character toward `target` (engine coordinates) until `done` holds.
async function walkWithKeys(page, target, done, timeout = 90000) {
  const end = Date.now() + timeout;
  const held = new Set();
  const hold = async (want) => {
    for (const k of [...held]) if (!want.includes(k)) { await page.keyboard.up(k); held.delete(k); }
    for (const k of want) if (!held.has(k)) { await page.keyboard.down(k); held.add(k); }
  };
  try {
    while (Date.now() < end) {
      if (await done()) return;
      const [me, cam] = await page.evaluate(() => {
        const p = [...window.__state].find(([k, v]) => k.startsWith('o:') && v.controlled);
        return [p && p[1].p, window.__state.get('camera')];
      });
      if (me && cam) {
        // The target in the camera's frame: forward is the camera's view on the ground.
        const f = [cam.f[0], cam.f[2]], n = Math.hypot(...f) || 1;
        const fwd = [f[0] / n, f[1] / n], right = [fwd[1], -fwd[0]];
        const d = [target[0] - me[0], target[2] - me[2]];
        const along = d[0] * fwd[0] + d[1] * fwd[1], across = d[0] * right[0] + d[1] * right[1];
        const want = [];
        if (along > 0.3) want.push('ArrowUp'); else if (along < -0.3) want.push('ArrowDown');
        if (across > 0.3) want.push('ArrowRight'); else if (across < -0.3) want.push('ArrowLeft');
        await hold(want);
      }
      await page.waitForTimeout(50);
    }
    throw new Error(`did not get there in ${timeout / 1000} s`);
  } finally {
    await hold([]);
  }
}


await run({
  async play_level0_with_keys(page) {
    await startLevel0(page);
    await page.waitForSelector(ui('Levels/Level0/LevelUI/Tasks/Task1'), { timeout: 45000 });
    await page.waitForSelector(ui('Levels/Level0/LevelUI/Description'), { state: 'detached', timeout: 45000 });
    // Key press to moved player, from standing each time (forth and back, so the player stays near the start).
    for (let i = 0; i < 12; i++) {
      const key = i % 2 ? 'ArrowDown' : 'ArrowUp';
      await page.keyboard.down(key);
      await page.waitForTimeout(200);
      await page.keyboard.up(key);
      await page.waitForTimeout(250);
      if (process.env.DEBUG_LATENCY) console.log(await page.evaluate(() => JSON.stringify([window.__lastReply, [...window.__state].filter(([k, v]) => v && v.controlled).map(([k, v]) => k + v.p), window.__metrics.latencies])));
    }
    // The first task's marker, as the page draws it.
    await page.waitForFunction(() => window.__state.has('o:Levels/Level0/Task1/Path/KitchenDoor'), null, { timeout: 30000 });
    const marker = await stateOf(page, 'o:Levels/Level0/Task1/Path/KitchenDoor');
    if (!marker || marker.kind !== 'marker') throw new Error(`no marker for task 1: ${JSON.stringify(marker)}`);
    await walkWithKeys(page, marker.c, () => shown(page, 'Levels/Level0/LevelUI/Tasks/Task2'));
    const walking = await page.evaluate(() => ({ viewFps: window.__metrics.viewFps, bytesPerSecond: window.__metrics.bytesPerSecond }));

    // The on-screen stick (shown on touch screens) steers as the keys do, and letting go stops.
    const where = async () => (await page.evaluate(() => [...window.__state.values()].find((v) => v && v.controlled))).p;
    const apart = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
    await page.evaluate(() => { document.getElementById('stick').hidden = false; });
    // (The task's banner has the screen for a moment: the player is steerable again once it goes.)
    await page.waitForFunction(() => [...window.__state.values()].some((v) => v && v.controlled), null, { timeout: 45000 });
    const stick = await page.locator('#stick').boundingBox();
    const start = await where();
    await page.mouse.move(stick.x + stick.width / 2, stick.y + stick.height / 2);
    await page.mouse.down();
    await page.mouse.move(stick.x + stick.width / 2, stick.y + 2);
    await page.waitForFunction((from) => {
      const me = [...window.__state.values()].find((v) => v && v.controlled);
      return me && Math.hypot(me.p[0] - from[0], me.p[2] - from[2]) > 0.5;
    }, start, { timeout: 15000 }).catch(() => { throw new Error('the stick did not move the player'); });
    await page.mouse.up();
    // Let go, the player comes to a stop: two looks a little apart find it in the same place.
    const stopBy = Date.now() + 15000;
    for (let before = await where(); ; ) {
      await page.waitForTimeout(300);
      const now = await where();
      if (apart(before, now) < 0.02) break;
      if (Date.now() > stopBy) throw new Error('the player kept going after the stick was let go');
      before = now;
    }
    await page.evaluate(() => { document.getElementById('stick').hidden = true; });
    if (await shown(page, 'Levels/Level0/LevelUI/Tasks/Task1')) throw new Error('task 1 still shown after task 2 began');

    // How the page keeps up in a level: standing, and with the view drawn on every frame.
    await page.waitForTimeout(2200);
    const metrics = await page.evaluate(() => window.__metrics);
    await page.evaluate(() => { window.__renderEveryFrame = true; });
    await page.waitForTimeout(2200);
    const drawn = await page.evaluate(() => ({ fps: window.__metrics.viewFps, renderMs: window.__metrics.renderMs }));
    await page.evaluate(() => { window.__renderEveryFrame = false; });
    await page.screenshot({ path: join(artifacts, 'level0.png') });

    // A skip puts the loading screen over the level; a tap on the skip button under it presses nothing.
    const skip = await placeOf(page, 'Canvas/ScreenUI/SkipButton');
    await tap(page, 'Canvas/ScreenUI/SkipButton');
    await page.waitForSelector(ui('Canvas/Panels/Loading'), { timeout: 15000 });
    await page.waitForTimeout(1000);
    const reply = await clickAt(page, skip.x + skip.width / 2, skip.y + skip.height / 2);
    if (!reply || reply.ok !== false) throw new Error(`the skip button under the loading screen was pressed: ${JSON.stringify(reply)}`);
    await page.waitForSelector(ui('Canvas/Panels/Loading'), { state: 'detached', timeout: 60000 });
    const store = await stateOf(page, 'store');
    const opened = store.find((e) => e.key === 'OpneLevels');
    if (!opened || opened.value !== 2) throw new Error(`one skip should open level 2 exactly: ${JSON.stringify(opened)}`);
    await page.screenshot({ path: join(artifacts, 'after-skip.png') });

    const lat = [...metrics.latencies].sort((a, b) => a - b);
    const pct = (q) => lat.length ? lat[Math.min(lat.length - 1, Math.floor(q * lat.length))] : null;
    const figures = { pageFps: metrics.fps, viewFpsDrawingEveryFrame: drawn.fps, renderMs: drawn.renderMs,
      viewFpsWalking: walking.viewFps, keyToMoveMs: { samples: lat.length, median: pct(0.5), p95: pct(0.95) },
      streamBytesPerSecond: { walking: walking.bytesPerSecond, standing: metrics.bytesPerSecond }, refusedTap: reply.error };
    writeFileSync(join(artifacts, 'figures.json'), JSON.stringify(figures, null, 2));
    console.log('     figures:', JSON.stringify(figures));
  },

  async a_person_watches_an_advert_to_its_end(page) {
    // The app-open advert of the first start covers the screen; a person sits through it.
    await page.waitForSelector('.advert.full', { timeout: 60000 });
    // (A banner may be on screen beside it.)
    const before = await page.evaluate(() => window.__state.get('adverts').onScreen.filter((a) => a.fullScreen).length);
    if (before !== 1) throw new Error(`expected one full-screen advert, saw ${before}`);
    await page.click('.advert.full .advert-watch');
    await page.waitForSelector('.advert.full', { state: 'detached', timeout: 45000 });
    // The inspector shows the request with its walk and the impression the game reported.
    await page.waitForFunction(() => /AppOpen: Shown — \w+: shown/.test(document.getElementById('ads').textContent), null, { timeout: 15000 });
    await page.waitForFunction(() => /ad_impression/.test(document.getElementById('events').textContent), null, { timeout: 15000 });
  },

  // A small phone without internet: the game warns once with a native popup; a person presses its button.
  offline_phone_popup: Object.assign(async (page) => {
    await page.waitForSelector('.dialog', { timeout: 60000 });
    const title = await page.textContent('.dialog h3');
    if (title !== 'Oops! No Internet Connection Found!') throw new Error(`unexpected popup: ${title}`);
    await page.click('.dialog .buttons button');
    await page.waitForSelector('.dialog', { state: 'detached', timeout: 15000 });
    // The game heard the answer: the log, filtered, shows it.
    await page.fill('#logFilter', 'ok button');
    await page.waitForFunction(() => /Ok button Clicked/.test(document.getElementById('log').textContent), null, { timeout: 15000 });
    const lines = await page.$$eval('#log li', (li) => li.map((l) => l.textContent));
    if (!lines.every((l) => /ok button/i.test(l))) throw new Error(`the filter let through: ${lines.join(' | ')}`);
    // The screen is this phone's: the splash is laid out over its 720 x 1600 pixels.
    const splash = await stateOf(page, 'ui:SplashCanvas');
    if (JSON.stringify(splash.r) !== '[0,0,720,1600]') throw new Error(`splash laid out at ${JSON.stringify(splash.r)}`);
  }, { device: { ...JSON.parse(readFileSync(`${repo}/assets/devices/phone-2gb.json`)), internetReachability: 'NotReachable' } }),

  async watch_it_play_finishes_level0(page) {
    await page.waitForSelector(ui('Canvas/MainPanel/PlayBtn'), { timeout: 60000 });
    await page.fill('#levels', '0');
    await page.selectOption('#speed', '16');
    await page.click('#watch');
    await page.waitForSelector(ui('Canvas/Panels/LevelComplete'), { timeout: 180000 });
    // The inspector shows the store as the game keeps it.
    await page.waitForSelector('#store tr[data-key="OpneLevels"]', { timeout: 15000 });
    await page.waitForFunction(() => document.querySelector('#store tr[data-key="OpneLevels"] td:last-child').textContent === '1', null, { timeout: 15000 });
    await page.screenshot({ path: join(artifacts, 'watch-complete.png') });
  },
});
