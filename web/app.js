// The page of `game serve`: draws the state the game streams (server-sent events) and posts what the
// person does. Nothing here decides anything about the game; the engine does.
import * as THREE from '/vendor/three.module.js';

const $ = (id) => document.getElementById(id);
const state = window.__state = new Map();  // entry name -> parsed value
const metrics = window.__metrics = { fps: 0, frames: 0, bytes: 0, events: 0, latencies: [], connectedAt: 0 };

// ---- input ----------------------------------------------------------------------------------------

async function send(command) {
  const res = await fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(command) });
  const body = await res.json().catch(() => ({ ok: false, error: 'no answer' }));
  window.__lastReply = body;
  window.__replies = (window.__replies || 0) + 1;
  return body;
}
window.__send = send;

// ---- stream ---------------------------------------------------------------------------------------

let source = null;
function connect() {
  source = new EventSource('/events');
  source.onopen = () => { $('status').textContent = 'connected'; metrics.connectedAt = performance.now(); };
  source.onerror = () => { $('status').textContent = 'reconnecting…'; };
  source.onmessage = (e) => {
    metrics.bytes += e.data.length + 8;
    metrics.events++;
    const msg = JSON.parse(e.data);
    if (msg.full) state.clear();
    const changed = new Set();
    for (const [key, value] of Object.entries(msg.set)) { state.set(key, value); changed.add(key); }
    for (const key of msg.del) { state.delete(key); changed.add(key); }
    apply(changed, msg.full);
  };
}

function apply(changed, full) {
  let world = full, ui = full;
  for (const key of changed) {
    if (key.startsWith('o:') || key === 'camera') world = true;
    else if (key.startsWith('ui:') || key === 'meta') ui = ui || key !== 'meta' || full;
  }
  if (world) syncWorld();
  if (ui && !window.__noUi) drawUi();
  if (full || changed.has('dialogs') || changed.has('adverts')) drawDialogs();
  if (full || changed.has('adRequests') || changed.has('adAsks') || changed.has('events')) drawAds();
  if (full || changed.has('meta')) drawMeta();
  if (full || changed.has('store')) drawStore();
  if (full || changed.has('events')) drawEvents(full);
  if (full || changed.has('log')) drawLog(full);
  watchLatency();
}

// ---- 3-D view -------------------------------------------------------------------------------------

const canvas = $('view');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: false, powerPreference: 'low-power' });
// A software renderer (headless browsers, machines without a GPU) draws at half resolution to keep up.
const gl = renderer.getContext();
const info = gl.getExtension('WEBGL_debug_renderer_info');
const software = /swiftshader|llvmpipe|software/i.test(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : '');
renderer.setPixelRatio(software ? 0.5 : Math.min(window.devicePixelRatio || 1, 2));
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x9bbbcc);
scene.add(new THREE.HemisphereLight(0xffffff, 0x667755, 2.2));
const sun = new THREE.DirectionalLight(0xffffff, 1.2);
sun.position.set(30, 60, 20);
scene.add(sun);
const camera = new THREE.PerspectiveCamera(60, 9 / 16, 0.3, 1000);
const meshes = new Map();  // entry name -> Object3D
const geometry = {
  box: new THREE.BoxGeometry(1, 1, 1),
  capsule: new THREE.CapsuleGeometry(0.3, 1.0, 4, 12),
  head: new THREE.SphereGeometry(0.22, 12, 8),
  coin: new THREE.CylinderGeometry(0.3, 0.3, 0.08, 16),
  ring: new THREE.CylinderGeometry(0.5, 0.5, 1, 24, 1, true),
};
const materials = new Map();
function material(rgba, opts = {}) {
  const key = JSON.stringify([rgba, opts]);
  if (!materials.has(key)) {
    const [r, g, b, a] = rgba || [1, 1, 1, 1];
    const transparent = opts.opacity !== undefined || (a !== undefined && a < 1);
    materials.set(key, new THREE.MeshLambertMaterial({ color: new THREE.Color(r, g, b), transparent,
      opacity: opts.opacity ?? a ?? 1, depthWrite: !transparent, side: opts.side ?? THREE.FrontSide }));
  }
  return materials.get(key);
}
// The engine's space is left-handed (z forward); three.js is right-handed: z flips.
const toThree = (v) => new THREE.Vector3(v[0], v[1], -v[2]);
const heading = (f) => Math.atan2(f[0], -f[2]);

function build(o) {
  const g = new THREE.Group();
  const colours = o.colours && o.colours.length ? o.colours : [[0.9, 0.5, 0.6, 1]];
  switch (o.kind) {
    case 'character': {
      const body = new THREE.Mesh(geometry.capsule, material(colours[0]));
      body.position.y = 0.8;
      const head = new THREE.Mesh(geometry.head, material(colours[2] || colours[colours.length - 1]));
      head.position.y = 1.55;
      const belly = new THREE.Mesh(geometry.head, material(colours[0]));
      belly.position.set(0, 0.85, 0.22); belly.scale.setScalar(1.1);
      g.add(body, head, belly);
      break;
    }
    case 'car': {
      const body = new THREE.Mesh(geometry.box, material(colours[0]));
      body.scale.set(2, 0.8, 4); body.position.y = 0.6;
      const cabin = new THREE.Mesh(geometry.box, material([0.8, 0.9, 1, 1]));
      cabin.scale.set(1.7, 0.6, 2); cabin.position.set(0, 1.3, 0.3);
      g.add(body, cabin);
      break;
    }
    case 'pet': {
      const body = new THREE.Mesh(geometry.box, material(o.colour));
      body.scale.set(0.4, 0.4, 0.7); body.position.y = 0.3;
      const head = new THREE.Mesh(geometry.head, material(o.colour));
      head.position.set(0, 0.55, 0.35);
      g.add(body, head);
      break;
    }
    case 'pickup': g.add(new THREE.Mesh(geometry.coin, material(o.colour))); g.children[0].rotation.x = Math.PI / 2; break;
    case 'marker': g.add(new THREE.Mesh(geometry.ring, material([0.2, 1, 0.4, 1], { opacity: 0.45, side: THREE.DoubleSide }))); break;
    case 'trigger': g.add(new THREE.Mesh(geometry.box, material([1, 0.6, 0.1, 1], { opacity: 0.18 }))); break;
    case 'room': {
      const edges = new THREE.LineSegments(new THREE.EdgesGeometry(geometry.box), new THREE.LineBasicMaterial({ color: 0x553322 }));
      const walls = new THREE.Mesh(geometry.box, material(o.colour && o.colour[0] < 0.99 ? o.colour : [0.95, 0.85, 0.75, 1], { opacity: 0.25, side: THREE.BackSide }));
      g.add(walls, edges);
      break;
    }
    default: g.add(new THREE.Mesh(geometry.box, material(o.colour)));
  }
  g.userData.kind = o.kind;
  return g;
}

function place(g, o) {
  const spin = ['character', 'car', 'pet'].includes(o.kind);
  if (spin) {
    g.position.copy(toThree(o.p));
    g.rotation.y = heading(o.f);
  } else if (o.kind === 'pickup') {
    g.position.copy(toThree(o.p));
  } else {
    g.position.copy(toThree(o.c));
    const s = o.s;
    if (o.kind === 'marker') g.scale.set(Math.max(s[0], 0.5), Math.max(s[1], 0.2), Math.max(s[2], 0.5));
    else g.scale.set(Math.max(s[0], 0.01), Math.max(s[1], 0.01), Math.max(s[2], 0.01));
  }
  g.visible = o.kind !== 'trigger' || $('triggers').checked;
}

// The view is drawn again only when the world or the window changed: a software renderer has no time
// to spare on identical frames.
let dirty = true;
function syncWorld() {
  dirty = true;
  for (const [key, g] of meshes)
    if (!state.has(key)) { scene.remove(g); meshes.delete(key); }
  for (const [key, o] of state) {
    if (!key.startsWith('o:')) continue;
    let g = meshes.get(key);
    const look = JSON.stringify([o.kind, o.colours, o.colour]);
    if (g && g.userData.look !== look) { scene.remove(g); g = null; }
    if (!g) { g = build(o); g.userData.look = look; scene.add(g); meshes.set(key, g); }
    place(g, o);
  }
  const cam = state.get('camera');
  if (cam) {
    camera.position.copy(toThree(cam.p));
    camera.up.copy(toThree(cam.u));
    camera.lookAt(toThree(cam.p).add(toThree(cam.f)));
    camera.fov = cam.fov; camera.near = cam.near; camera.far = cam.far;
  }
}
$('triggers').addEventListener('change', syncWorld);

let lastSecond = performance.now(), framesThisSecond = 0;
function loop(now) {
  const w = canvas.clientWidth, h = canvas.clientHeight;
  const size = renderer.getSize(new THREE.Vector2());
  if (size.x !== w || size.y !== h) { renderer.setSize(w, h, false); dirty = true; }
  // __renderEveryFrame: the browser test measures how fast the view can be drawn.
  if ((dirty || window.__renderEveryFrame) && !window.__noRender) {
    dirty = false;
    camera.aspect = w / Math.max(h, 1);
    camera.updateProjectionMatrix();
    for (const g of meshes.values()) if (g.userData.kind === 'pickup') g.rotation.y = now / 400;
    const t0 = performance.now();
    renderer.render(scene, camera);
    metrics.renderMs = 0.9 * (metrics.renderMs || 0) + 0.1 * (performance.now() - t0);
    metrics.renders = (metrics.renders || 0) + 1;
  }
  metrics.frames++;
  framesThisSecond++;
  if (now - lastSecond >= 1000) {
    metrics.fps = framesThisSecond * 1000 / (now - lastSecond);
    metrics.viewFps = ((metrics.renders || 0) - (metrics.rendersAtSecond || 0)) * 1000 / (now - lastSecond);
    metrics.rendersAtSecond = metrics.renders || 0;
    metrics.bytesPerSecond = (metrics.bytes - (metrics.bytesAtSecond || 0)) * 1000 / (now - lastSecond);
    metrics.bytesAtSecond = metrics.bytes;
    framesThisSecond = 0; lastSecond = now;
    drawMeta();
  }
  if (pendingLatency && pendingLatency.seenAt) {
    metrics.latencies.push(now - pendingLatency.pressedAt);
    pendingLatency = null;
  }
  requestAnimationFrame(loop);
}
requestAnimationFrame(loop);

// ---- user interface -------------------------------------------------------------------------------

const screenSize = () => (state.get('meta') || {}).screen || [1080, 2400];
const css = (c) => c ? `rgba(${Math.round(c[0] * 255)},${Math.round(c[1] * 255)},${Math.round(c[2] * 255)},${c[3] ?? 1})` : '';

function drawNode(n, scale, parentRect, unit) {
  const el = document.createElement('div');
  el.className = 'node';
  el.dataset.path = n.p;
  el.title = n.p;
  let rect = parentRect;
  if (n.r) {
    el.classList.add('abs');
    rect = n.r;
    el.style.left = `${(n.r[0] - parentRect[0]) * scale}px`; el.style.top = `${(n.r[1] - parentRect[1]) * scale}px`;
    el.style.width = `${n.r[2] * scale}px`; el.style.height = `${n.r[3] * scale}px`;
  }
  if (n.alpha !== undefined) el.style.opacity = n.alpha;
  if (n.image) {
    el.classList.add('img');
    const c = n.image.colour;
    // Plain white is what an image is when nobody set its colour: a frame or a holder, not a fill.
    const plain = !n.image.sprite && c && c[0] === 1 && c[1] === 1 && c[2] === 1;
    if (c && c[3] > 0) el.style.background = plain ? 'rgba(255,255,255,0.12)' : css(c);
    if (n.image.sprite) {
      const img = document.createElement('img');
      img.className = 'sprite'; img.src = '/assets/' + n.image.sprite; img.alt = '';
      el.appendChild(img);
    }
    if (n.image.fill !== undefined && n.image.fill < 1) {
      const f = document.createElement('div');
      f.className = 'fill'; f.style.left = `${n.image.fill * 100}%`; f.style.right = '0';
      el.style.position = el.style.position || 'relative';
      el.appendChild(f);
    }
  }
  if (n.text !== undefined) {
    el.classList.add('text');
    const span = document.createElement('span');
    span.textContent = n.text;
    // Canvas units to screen pixels to page pixels; never taller than the text's own box.
    let px = n.fontSize * unit * scale;
    if (n.r) px = Math.min(px, n.r[3] * scale * 0.8);
    span.style.fontSize = `${Math.max(9, px)}px`;
    if (n.text.length) el.appendChild(span);
    if (n.colour && !n.image) el.style.color = css(n.colour);
  }
  if (n.button !== undefined) {
    el.classList.add('button');
    if (!n.button) el.classList.add('off');
  }
  if (n.toggle) {
    el.classList.add('toggle');
    el.append(n.toggle.on ? ' ☑' : ' ☐');
    el.dataset.control = 'toggle';
  }
  if (n.slider) {
    const bar = Object.assign(document.createElement('input'), { type: 'range', min: 0, max: 1, step: 0.01, value: n.slider.normalized });
    bar.className = 'slider';
    bar.onchange = () => send({ action: 'slide', path: n.p, value: Number(bar.value) });
    el.appendChild(bar);
  }
  if (n.scroll) {
    el.classList.add('scroll');
    el.addEventListener('wheel', (e) => {
      e.preventDefault();
      send({ action: 'scroll', path: n.p, value: Math.max(0, Math.min(1, n.scroll.y - Math.sign(e.deltaY) * 0.1)) });
    }, { passive: false });
  }
  if (n.children) {
    const box = document.createElement('div');
    box.className = n.children.some((c) => !c.r) ? 'flow' : '';
    if (n.r) box.style.cssText = 'position:absolute;inset:0';
    for (const c of n.children) box.appendChild(drawNode(c, scale, rect, unit));
    el.appendChild(box);
  }
  return el;
}

function drawUi() {
  const ui = $('ui');
  const [sw] = screenSize();
  const scale = ui.clientWidth / sw;
  const canvases = [...state].filter(([k]) => k.startsWith('ui:')).map(([, v]) => v).sort((a, b) => a.order - b.order);
  ui.replaceChildren(...canvases.map((c) => {
    const layer = document.createElement('div');
    layer.className = 'canvas';
    layer.dataset.path = c.p;
    const box = document.createElement('div');
    box.className = (c.children || []).some((n) => !n.r) ? 'flow' : '';
    for (const n of c.children || []) box.appendChild(drawNode(n, scale, [0, 0], c.unit || 1));
    layer.appendChild(box);
    return layer;
  }));
}

// A click goes to the engine as a press at that point on the screen when the engine lays the screen out;
// otherwise as a press of the button under the pointer.
$('ui').addEventListener('click', (e) => {
  if (e.target.closest('.slider')) return;
  const toggle = e.target.closest('[data-control="toggle"]');
  if (toggle) { send({ action: 'toggle', path: toggle.dataset.path }); return; }
  const meta = state.get('meta') || {};
  if (meta.layout) {
    const box = $('ui').getBoundingClientRect();
    const [sw, sh] = screenSize();
    send({ action: 'tap', x: (e.clientX - box.left) * sw / box.width, y: (e.clientY - box.top) * sh / box.height });
    return;
  }
  const button = e.target.closest('.node.button');
  if (button) send({ action: 'press', path: button.dataset.path });
});

// ---- dialogs and adverts --------------------------------------------------------------------------

function dialog(title, text, buttons) {
  const d = document.createElement('div');
  d.className = 'dialog';
  const h = document.createElement('h3'); h.textContent = title;
  const p = document.createElement('p'); p.textContent = text;
  const row = document.createElement('div'); row.className = 'buttons';
  for (const [label, fn] of buttons) {
    const b = document.createElement('button');
    b.textContent = label; b.onclick = fn;
    row.appendChild(b);
  }
  d.append(h, p, row);
  return d;
}

function drawAdverts(out) {
  const ads = state.get('adverts') || { onScreen: [], covers: [] };
  const box = $('overlays').getBoundingClientRect();
  const [sw] = screenSize();
  const scale = box.width / sw;
  const now = (state.get('meta') || {}).unscaledTime || 0;
  for (const a of ads.onScreen) {
    const el = document.createElement('div');
    el.className = a.fullScreen ? 'advert full' : 'advert banner';
    el.dataset.advert = a.id;
    if (!a.fullScreen) {
      el.style.left = `${a.r[0] * scale}px`; el.style.top = `${a.r[1] * scale}px`;
      el.style.width = `${a.r[2] * scale}px`; el.style.height = `${a.r[3] * scale}px`;
    }
    const title = document.createElement('div');
    title.className = 'advert-title';
    title.textContent = `${a.network} ${a.format}` + (a.fullScreen && a.duration ? ` · ${Math.max(0, a.duration - (now - a.shownAt)).toFixed(0)} s` : '');
    title.onclick = () => send({ action: 'advert', id: a.id, answer: 'click' });
    el.appendChild(title);
    if (a.fullScreen) {
      const row = document.createElement('div'); row.className = 'buttons';
      const watch = Object.assign(document.createElement('button'), { textContent: 'Watch to the end', className: 'advert-watch' });
      watch.onclick = () => send({ action: 'advert', id: a.id, answer: 'watch' });
      const close = Object.assign(document.createElement('button'), { textContent: 'Close', className: 'advert-close', disabled: !a.closeOffered });
      close.onclick = () => send({ action: 'advert', id: a.id, answer: 'close' });
      row.append(watch, close);
      el.appendChild(row);
    }
    out.push(el);
  }
  // In-house adverts are drawn with the screen; a tag says which game each promotes.
  for (const a of ads.inHouse || []) {
    const tag = document.createElement('div');
    tag.className = 'inhouse-tag';
    tag.textContent = `in-house ${a.slot}: ${a.title || a.game}`;
    tag.style.left = `${a.r[0] * scale}px`; tag.style.top = `${a.r[1] * scale}px`;
    out.push(tag);
  }
  // Anything else that covers the screen, outlined with its name.
  for (const c of ads.covers) {
    if (ads.onScreen.length) break;
    const el = document.createElement('div');
    el.className = 'cover';
    el.textContent = c.name;
    if (!c.fullScreen) {
      el.style.left = `${c.r[0] * scale}px`; el.style.top = `${c.r[1] * scale}px`;
      el.style.width = `${c.r[2] * scale}px`; el.style.height = `${c.r[3] * scale}px`;
    } else el.style.inset = '0';
    out.push(el);
  }
}

function drawDialogs() {
  const d = state.get('dialogs') || {};
  const out = [];
  drawAdverts(out);
  const popup = (d.popups || [])[0];
  if (popup) {
    out.push(Object.assign(document.createElement('div'), { className: 'scrim' }));
    out.push(dialog(popup.title, popup.message,
      popup.buttons.map((label, i) => [label, () => send({ action: 'answerPopup', id: popup.id, button: i })])));
  } else if (d.consent) {
    out.push(Object.assign(document.createElement('div'), { className: 'scrim' }));
    const box = dialog('Your privacy', d.consent.sections.map((s) => s.title).join(' · '), []);
    const p = box.querySelector('p');
    p.replaceChildren();
    let anySwitch = false, on = false;
    for (const s of d.consent.sections) {
      const row = document.createElement('div');
      const strong = document.createElement('strong'); strong.textContent = s.title;
      row.append(strong, ' ', s.text);
      if (s.switch) { anySwitch = true; on = on || s.on; }
      p.appendChild(row);
    }
    const check = Object.assign(document.createElement('input'), { type: 'checkbox', checked: on, id: 'personalised' });
    const label = document.createElement('label');
    label.append(check, ' personalised adverts');
    if (anySwitch) p.appendChild(label);
    const accept = Object.assign(document.createElement('button'), { textContent: 'Accept' });
    accept.onclick = () => send({ action: 'consent', personalised: check.checked });
    box.querySelector('.buttons').appendChild(accept);
    out.push(box);
  } else if (d.purchase) {
    out.push(Object.assign(document.createElement('div'), { className: 'scrim' }));
    out.push(dialog('Purchase', `Buy ${d.purchase.product}?`, [
      ['Cancel', () => send({ action: 'purchase', result: 'cancel' })],
      ['Buy', () => send({ action: 'purchase', result: 'complete' })],
    ]));
  }
  $('overlays').replaceChildren(...out);
}

function drawAds() {
  const line = (text) => Object.assign(document.createElement('div'), { textContent: text });
  const asks = (state.get('adAsks') || { items: [] }).items.slice(-30).reverse()
    .map((r) => line(`${r.time.toFixed(1)} game asked ${r.kind}: ${r.result}${r.walk && r.walk.length ? ' — ' + r.walk.join(' → ') : ''}`));
  const loads = (state.get('adRequests') || { items: [] }).items.slice(-30).reverse()
    .map((r) => line(`${r.askedAt.toFixed(1)} ${r.network} ${r.format} ${r.unit}: ${r.outcome}${r.message ? ' (' + r.message + ')' : ''}`));
  // The advert events the game reports (impressions, paid, clicks, rewards...), from its analytics.
  const adEvents = (state.get('events') || { items: [] }).items.filter((e) => /(^|_)ad(s)?(_|$)|advert|reward|impression/i.test(e.name))
    .slice(-30).reverse().map((e) => line(`${e.time.toFixed(1)} ${e.name} ${JSON.stringify(e.parameters)}`));
  const head = (t) => Object.assign(document.createElement('h3'), { textContent: t });
  $('ads').replaceChildren(head('requests from the game'), ...(asks.length ? asks : [line('none yet')]),
    head('network loads'), ...(loads.length ? loads : [line('none yet')]),
    head('ad events'), ...(adEvents.length ? adEvents : [line('none yet')]));
}

// ---- watch it play --------------------------------------------------------------------------------

$('watch').addEventListener('click', () => {
  const meta = state.get('meta') || {};
  if (meta.watching) send({ action: 'takeControl' });
  else send({ action: 'watch', speed: Number($('speed').value), levels: $('levels').value.trim() });
});
$('speed').addEventListener('change', () => {
  if ((state.get('meta') || {}).watching) send({ action: 'speed', speed: Number($('speed').value) });
});

// ---- movement: keys and the on-screen stick -------------------------------------------------------

const keys = new Set();
const keyMap = { ArrowUp: [0, 1], KeyW: [0, 1], ArrowDown: [0, -1], KeyS: [0, -1], ArrowLeft: [-1, 0], KeyA: [-1, 0], ArrowRight: [1, 0], KeyD: [1, 0] };
const still = '0.00,0.00';
let stickSent = still;
let pendingLatency = null;
function steer(x, y) {
  const key = `${x.toFixed(2)},${y.toFixed(2)}`;
  if (key === stickSent) return;
  const starting = stickSent === still;
  stickSent = key;
  if (starting && (x || y)) {
    const me = player();
    pendingLatency = me ? { pressedAt: performance.now(), from: me.p.join(','), seenAt: 0 } : null;
  }
  send({ action: 'move', x, y });
}
function player() {
  for (const [k, v] of state) if (k.startsWith('o:') && v.controlled) return v;
  return null;
}
function watchLatency() {
  if (!pendingLatency || pendingLatency.seenAt) return;
  const me = player();
  if (me && me.p.join(',') !== pendingLatency.from) pendingLatency.seenAt = performance.now();
}
function fromKeys() {
  let x = 0, y = 0;
  for (const k of keys) { x += keyMap[k][0]; y += keyMap[k][1]; }
  steer(Math.max(-1, Math.min(1, x)), Math.max(-1, Math.min(1, y)));
}
window.addEventListener('keydown', (e) => {
  if (!keyMap[e.code] || e.target.tagName === 'INPUT') return;
  e.preventDefault();
  if (!keys.has(e.code)) { keys.add(e.code); fromKeys(); }
});
window.addEventListener('keyup', (e) => { if (keys.delete(e.code)) fromKeys(); });
window.addEventListener('blur', () => { keys.clear(); fromKeys(); });

const stick = $('stick');
if (matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window) stick.hidden = false;
let stickId = null;
function stickMove(e) {
  const r = stick.getBoundingClientRect();
  let x = (e.clientX - r.left) / r.width * 2 - 1, y = -((e.clientY - r.top) / r.height * 2 - 1);
  const m = Math.hypot(x, y);
  if (m > 1) { x /= m; y /= m; }
  $('knob').style.left = `${35 + x * 35}%`; $('knob').style.top = `${35 - y * 35}%`;
  steer(Math.round(x * 20) / 20, Math.round(y * 20) / 20);
}
stick.addEventListener('pointerdown', (e) => { stickId = e.pointerId; stick.setPointerCapture(stickId); stickMove(e); });
stick.addEventListener('pointermove', (e) => { if (e.pointerId === stickId) stickMove(e); });
const release = () => { stickId = null; $('knob').style.left = '35%'; $('knob').style.top = '35%'; steer(0, 0); };
stick.addEventListener('pointerup', release);
stick.addEventListener('pointercancel', release);

// ---- inspector ------------------------------------------------------------------------------------

function drawMeta() {
  const m = state.get('meta') || {};
  $('watch').textContent = m.watching ? 'Take control' : 'Watch it play';
  const rows = {
    scene: m.scene, frame: m.frame, 'game time': m.time?.toFixed(1) + ' s', 'time scale': m.timeScale,
    'engine fps': m.engineFps?.toFixed(1), 'page fps': `${metrics.fps.toFixed(1)} (3-D view ${(metrics.viewFps || 0).toFixed(1)})`,
    'stream': `${((metrics.bytesPerSecond || 0) / 1024).toFixed(1)} KiB/s`,
    playing: m.watching ? `the player at ${m.speed}x: ${m.intent || ''}` : 'you', note: m.message || '',
  };
  // Rows stay; only their texts change (this runs for every frame of state).
  const dl = $('clock');
  for (const [k, v] of Object.entries(rows)) {
    let dd = dl.querySelector(`dd[data-key="${k}"]`);
    if (!dd) {
      const dt = document.createElement('dt'); dt.textContent = k;
      dd = document.createElement('dd'); dd.dataset.key = k;
      dl.append(dt, dd);
    }
    const text = String(v ?? '');
    if (dd.textContent !== text) dd.textContent = text;
  }
}

function drawStore() {
  const rows = (state.get('store') || []).map((e) => {
    const tr = document.createElement('tr');
    tr.dataset.key = e.key;
    const k = document.createElement('td'); k.textContent = e.key;
    const v = document.createElement('td'); v.textContent = JSON.stringify(e.value);
    tr.append(k, v);
    return tr;
  });
  $('store').tBodies[0].replaceChildren(...rows);
}

// Lists that only grow: keep what was shown, add what is new by the running total.
const seen = { events: 0, log: 0 };
const logLines = [];
function newItems(name, full) {
  const v = state.get(name);
  if (!v) return [];
  if (full && seen[name] > v.total) seen[name] = 0;
  const fresh = Math.min(v.items.length, v.total - seen[name]);
  seen[name] = v.total;
  return fresh > 0 ? v.items.slice(v.items.length - fresh) : [];
}
function drawEvents(full) {
  const ol = $('events');
  for (const e of newItems('events', full)) {
    const li = document.createElement('li');
    li.textContent = `${e.time.toFixed(1)} ${e.name} ${Object.keys(e.parameters).length ? JSON.stringify(e.parameters) : ''}`;
    ol.prepend(li);
  }
  while (ol.children.length > 300) ol.lastChild.remove();
}
const levelRank = { debug: 0, info: 1, warning: 2, error: 3 };
let logTimer = 0;
function drawLog(full) {
  for (const l of newItems('log', full)) logLines.push(l);
  // A chatty log would otherwise rebuild the list every frame.
  if (!logTimer) logTimer = setTimeout(renderLog, 250);
}
function renderLog() {
  logTimer = 0;
  if (logLines.length > 2000) logLines.splice(0, logLines.length - 2000);
  const filter = $('logFilter').value.toLowerCase(), min = levelRank[$('logLevel').value];
  const shown = logLines.filter((l) => levelRank[l.level] >= min && (!filter || l.text.toLowerCase().includes(filter))).slice(-300);
  $('log').replaceChildren(...shown.map((l) => Object.assign(document.createElement('li'), { className: l.level, textContent: l.text })));
  $('log').scrollTop = $('log').scrollHeight;
}
$('logFilter').addEventListener('input', renderLog);
$('logLevel').addEventListener('change', renderLog);
window.addEventListener('resize', drawUi);

connect();
