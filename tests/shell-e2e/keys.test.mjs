// Real key presses from the X server reach the page in the shell's window: the function keys of
// the billing screen and the Ctrl shortcuts are not taken by the toolkit or the web view first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { startShell, sleep } from './lib.mjs';

const run = promisify(execFile);

const RECORDER = `
  window.__marker = 'same document';
  window.__keys = [];
  // As the pages' own handlers do: every key taken is kept from the web view's defaults.
  window.addEventListener('keydown', (e) => {
    if (['Control', 'Shift', 'Alt', 'Meta'].includes(e.key)) return;
    window.__keys.push([e.key, e.ctrlKey, e.shiftKey, e.altKey, document.activeElement?.id ?? '']);
    e.preventDefault();
  }, true);`;

// xdotool key names, and what the page must see for each: [key, ctrl, shift, alt].
const PRESSES = [
  ['F2', ['F2', false, false, false]],
  ['F3', ['F3', false, false, false]],
  ['F4', ['F4', false, false, false]],
  ['F5', ['F5', false, false, false]],
  ['F6', ['F6', false, false, false]],
  ['F7', ['F7', false, false, false]],
  ['F8', ['F8', false, false, false]],
  ['F9', ['F9', false, false, false]],
  ['F10', ['F10', false, false, false]],
  ['ctrl+k', ['k', true, false, false]],
  ['ctrl+s', ['s', true, false, false]],
  ['ctrl+shift+slash', ['?', true, true, false]],
  ['question', ['?', false, true, false]],
  ['Escape', ['Escape', false, false, false]],
  ['End', ['End', false, false, false]],
  ['1', ['1', false, false, false]],
  ['g', ['g', false, false, false]],
];

async function press(windowId, keys) {
  // Keyboard focus first: without a window manager nobody gives the window focus otherwise.
  await run('xdotool', ['windowfocus', '--sync', windowId]);
  await run('xdotool', ['key', '--window', windowId, '--delay', '40', ...keys]);
}

async function recorded(shell, count) {
  const deadline = Date.now() + 10000;
  let keys = [];
  while (Date.now() < deadline) {
    keys = await shell.execute('return window.__keys');
    if (keys.length >= count) return keys;
    await sleep(100);
  }
  return keys;
}

test('function keys and Ctrl shortcuts reach the page in the real window', async (t) => {
  const shell = await startShell();
  t.after(() => shell.close());
  const start = await shell.waitForPage('/login/');
  await shell.execute(RECORDER);
  const windowId = await shell.window();

  await press(windowId, PRESSES.map(([name]) => name));
  const keys = await recorded(shell, PRESSES.length);
  assert.deepEqual(
    keys.map(([key, ctrl, shift, alt]) => [key, ctrl, shift, alt]),
    PRESSES.map(([, seen]) => seen),
  );
  // None of them reloaded, closed or moved the page.
  assert.equal(await shell.execute('return window.__marker'), 'same document');
  assert.equal(await shell.url(), start);
});

test('Ctrl+K reaches the page from inside a text field', async (t) => {
  const shell = await startShell();
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await shell.execute(`${RECORDER}
    const field = document.createElement('input');
    field.id = 'scan-field';
    document.body.prepend(field);
    field.focus();`);
  const windowId = await shell.window();
  await press(windowId, ['ctrl+k', 'F2']);
  const keys = await recorded(shell, 2);
  assert.deepEqual(keys, [
    ['k', true, false, false, 'scan-field'],
    ['F2', false, false, false, 'scan-field'],
  ]);
});
