// The operator console in the real window: Neha reveals Sharma Stores' user code and "Copy code"
// puts it on the desktop's clipboard, read back by another X client (xclip), as a person pasting
// it into a chat would find it; where the clipboard interface refuses, the older copy command
// still gets it there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, startShell } from './lib.mjs';
import { startCloud } from './cloud.mjs';
import { click, screenshot, submitPassword, until } from './signedInShell.mjs';

const run = promisify(execFile);
const OPERATOR = { email: 'ops@kalvendrix.example', password: 'Ops@2025' };
const SHARMA_STORES = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const SHARMA_CODE = 'SHARMADEV24';

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);

/** Clicks, through the driver as a person's click, the first element of a kind showing the text. */
async function clickByText(shell, selector, text) {
  await until(`${selector} "${text}"`, () =>
    shell.execute(
      `const e = [...document.querySelectorAll(${JSON.stringify(selector)})].find((x) => x.innerText.trim() === ${JSON.stringify(text)} && !x.disabled);
       if (!e) return null; document.querySelectorAll('[data-kx-target]').forEach((x) => x.removeAttribute('data-kx-target'));
       e.setAttribute('data-kx-target', ''); return true;`,
    ), 30000);
  await click(shell, '[data-kx-target]');
}

/** The desktop clipboard's text, or null while nothing owns it. */
async function clipboardText() {
  try {
    return (await run('xclip', ['-o', '-selection', 'clipboard'], { timeout: 5000 })).stdout;
  } catch {
    return null;
  }
}

test('"Copy code" puts a revealed user code on the desktop clipboard', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, OPERATOR);
  await until('the operator signed in', async () => ((await shell.url()).includes('/login') ? null : true), 45000);

  await shell.navigate(`${LOCAL_ORIGIN}/ops/customers/_/?nativeId=${SHARMA_STORES}`);
  await until('the organisation page', () => pageSays(shell, 'Organization ID'), 45000);
  // The tabs answer a pointer press, not a script's click.
  await clickByText(shell, '[role="tab"]', 'Service control');
  await clickByText(shell, 'button', 'Reveal code (once)');
  await until('the revealed code', () => pageSays(shell, 'Visible for 10 seconds — copy now'), 30000);
  assert.equal(await shell.execute(`return document.querySelector('[data-testid="user-code"]').innerText.trim();`), SHARMA_CODE);

  // The page's own clipboard interface does it: the older copy command is not used.
  await shell.execute(
    `window.kxCommands = []; const run = document.execCommand.bind(document);
     document.execCommand = (name, ...rest) => { window.kxCommands.push(name); return run(name, ...rest); };`,
  );
  // Clicked through the driver, as a person's click: the page's clipboard call needs one.
  await clickByText(shell, '[data-testid="user-code-box"] button', 'Copy code');
  await until('the copied notice', () => pageSays(shell, 'Code copied to clipboard.'), 5000);
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await screenshot(shell, `ops-copy-code-${width}x${height}`);
  }
  await until('the code on the clipboard', async () => ((await clipboardText()) === SHARMA_CODE ? true : null), 5000);
  assert.deepEqual(await shell.execute('return window.kxCommands;'), []);

  // Where the interface refuses, the older copy command puts the code there all the same.
  // xclip stays behind to serve its text until the window takes the clipboard back; its output
  // goes nowhere so the call returns at once.
  await run('sh', ['-c', 'printf other | xclip -i -selection clipboard >/dev/null 2>&1']);
  await until('the other text on the clipboard', async () => ((await clipboardText()) === 'other' ? true : null), 5000);
  await shell.execute(
    `Object.defineProperty(navigator.clipboard, 'writeText', { value: () => Promise.reject(new DOMException('refused', 'NotAllowedError')) });`,
  );
  await clickByText(shell, '[data-testid="user-code-box"] button', 'Copy code');
  await until('the code on the clipboard again', async () => ((await clipboardText()) === SHARMA_CODE ? true : null), 5000);
  assert.deepEqual(await shell.execute('return window.kxCommands;'), ['copy']);

  // Ten seconds on, the page holds the code no longer; the clipboard, the operator's own, keeps it.
  await until('the code gone from the page', async () => ((await pageSays(shell, SHARMA_CODE)) ? null : true), 15000);
  assert.equal(await clipboardText(), SHARMA_CODE);
});
