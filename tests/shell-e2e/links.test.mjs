// Links never take the shell's only window away from the application: a web address outside the
// application and its cloud opens in the desktop browser, any other kind of address is refused,
// and the page stays as it was.
import { test } from 'node:test';
import assert from 'node:assert/strict';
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
