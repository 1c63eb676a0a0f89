// Links never take the shell's only window away from the application: a web address outside the
// application and its cloud opens in the desktop browser, any other kind of address is refused,
// and the page stays as it was. A page opens the browser only in answer to the user: at once or
// within a few seconds of a click in the window (a page that asks the cloud first), never unasked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, sleep, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';

const cases = [
  { href: 'https://wa.me/919876543210?text=Bill%20%23SS%2F25-26%2F0001', opens: true },
  { href: 'http://example.com/price-list', opens: true },
  { href: 'mailto:accounts@sharmastores.example', opens: false },
  { href: 'tel:+919876543210', opens: false },
  { href: 'file:///etc/hostname', opens: false },
  { href: 'whatsapp://send?phone=919876543210', opens: false },
];

test('a followed link leaves the window on its page: web addresses go to the desktop browser, others nowhere', async (t) => {
  const desktop = homeWithBrowser();
  const shell = await startShell({ home: desktop.home });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  const page = await shell.url();
  // The driver waits for a page load a refused link never starts.
  await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { pageLoad: 3000 });
  for (const [i, { href, opens }] of cases.entries()) {
    for (const target of ['_self', '_blank']) {
      await shell.execute(`const a = document.createElement('a'); a.id = 'kx-link'; a.href = arguments[0]; a.target = arguments[1];
        a.textContent = 'link'; a.style = 'position:fixed;top:0;left:0;z-index:99999;padding:20px;background:#fff';
        document.getElementById('kx-link')?.remove(); document.body.append(a); document.body.dataset.kxMark = arguments[2]; return true;`, [href, target, `${i}-${target}`]);
      const link = await shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'css selector', value: '#kx-link' });
      await shell.wd('POST', `/session/${shell.sessionId}/element/${Object.values(link)[0]}/click`, {}).catch(() => undefined);
      await sleep(1500);
      assert.equal(await shell.url(), page, `${href} (${target}): the window stays`);
      assert.equal(await shell.execute('return document.body.dataset.kxMark;'), `${i}-${target}`, `${href} (${target}): the same document`);
      const opened = desktop.openedAddresses().filter((address) => address === href);
      assert.equal(opened.length, opens ? (target === '_self' ? 1 : 2) : 0, `${href} (${target}): in the desktop browser`);
    }
  }
  assert.ok(page.startsWith(`${LOCAL_ORIGIN}/login/`));
});

const run = promisify(execFile);

test('a page opens the desktop browser only within a few seconds of a click in the window', async (t) => {
  const desktop = homeWithBrowser();
  const shell = await startShell({ home: desktop.home });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { pageLoad: 3000 });
  // A button that follows a link `delayMs` after it is clicked, as a page does after a call.
  const button = (address, delayMs) => shell.execute(`const b = document.createElement('button'); b.id = 'kx-later';
    b.textContent = 'later'; b.style = 'position:fixed;top:0;left:0;z-index:99999;padding:20px;background:#fff';
    b.onclick = () => setTimeout(() => { const a = document.createElement('a'); a.href = arguments[0]; a.target = '_self'; document.body.append(a); a.click(); a.remove(); }, arguments[1]);
    document.getElementById('kx-later')?.remove(); document.body.append(b); return true;`, [address, delayMs]);
  const clickWithMouse = async () => {
    const id = await shell.window();
    await run('xdotool', ['windowfocus', '--sync', id]);
    await run('xdotool', ['mousemove', '--window', id, '--sync', '30', '25']);
    await run('xdotool', ['click', '1']);
  };
  const opened = (address) => desktop.openedAddresses().filter((a) => a === address).length;

  // Unasked: a script of the page follows a link with no click given.
  await shell.execute(`const a = document.createElement('a'); a.href = 'https://example.com/unasked'; document.body.append(a); a.click(); a.remove(); return true;`);
  await sleep(1500);
  assert.equal(opened('https://example.com/unasked'), 0, 'nothing opens unasked');
  // Two seconds after a click: opened.
  await button('https://example.com/after-a-call', 2000);
  await clickWithMouse();
  await sleep(3500);
  assert.equal(opened('https://example.com/after-a-call'), 1, 'opened two seconds after the click');
  // Seven seconds after a click: the click no longer counts.
  await button('https://example.com/much-later', 7000);
  await clickWithMouse();
  await sleep(8500);
  assert.equal(opened('https://example.com/much-later'), 0, 'nothing opens seven seconds after the click');
  assert.ok((await shell.url()).startsWith(`${LOCAL_ORIGIN}/login/`), 'the window stays');
});
