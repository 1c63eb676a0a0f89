// The page side of the shell bridge in the real window: a shell-aware link opens a route's
// built-in page through the shell, the page reads its identifiers back (inside the signed-in
// frame, so the owner signs in first), and route data for real branch paths is read from the
// built-in pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, pageScript, startShell, until } from './lib.mjs';
import { signedInShell } from './signedInShell.mjs';

const VOUCHER_ID = '123e4567-e89b-12d3-a456-426614174000';
const PROJECT_ID = 'f47ac10b-58cc-4372-a567-0e02b2c3d479';
const VENDOR_ID = '0b5c1a52-8d3e-4c6f-9a27-5e1f0d2c7b44';

// The link and the request wrapper, compiled from the application's own sources into one
// script that the test mounts on a built page of the shell.
async function pageSideScript() {
  return pageScript(
    `
      import { createElement } from 'react';
      import { createRoot } from 'react-dom/client';
      import { BundledShellLink } from './foundation/shell/BundledShellLink';
      import { installBundledStaticFetchRewrite } from './foundation/shell/fetchRewrite';
      import { isBundledDesktopShell } from './foundation/shell/detection';
      export function mountLink(href, label) {
        const host = document.createElement('div');
        // Above the signed-in frame, which fills the window and does not scroll.
        host.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647;background:white';
        document.body.append(host);
        createRoot(host).render(createElement(BundledShellLink, { href, id: 'kx-link' }, label));
      }
      export { installBundledStaticFetchRewrite, isBundledDesktopShell };`,
    { loader: 'tsx', globalName: 'KxPageSide', jsx: 'automatic' },
  );
}

async function clickLink(shell, script, href) {
  await shell.execute(`${script}; window.__kxOldDocument = true; KxPageSide.mountLink(arguments[0], 'Open');`, [href]);
  const link = await until('the link', () =>
    shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'css selector', value: '#kx-link' }),
  );
  const elementId = Object.values(link)[0];
  await shell.wd('POST', `/session/${shell.sessionId}/element/${elementId}/click`, {});
}

/** The identifiers a built page shows once it has read them back. */
async function routeValues(shell, names) {
  return until(`the identifiers ${names.join(', ')}`, async () => {
    const values = await shell.execute(
      `if (document.readyState !== 'complete' || window.__kxOldDocument) return null;
       return arguments[0].map((n) => document.querySelector('[data-route-param="' + n + '"]')?.textContent ?? null);`,
      [names],
    );
    return values && values.every((v) => v && v !== '_') ? values : null;
  });
}

test('a shell-aware link opens the built-in page and the page reads the identifiers back', async (t) => {
  const script = await pageSideScript();
  const { shell } = await signedInShell(t);

  await clickLink(shell, script, `/shop/b/main/purchases/${VOUCHER_ID}`);
  const voucherUrl = await until('the purchase voucher page', async () => {
    const url = await shell.url();
    return url.startsWith(`${LOCAL_ORIGIN}/shop/b/_/purchases/_/`) ? url : null;
  });
  assert.equal(new URL(voucherUrl).searchParams.get('nativeId'), 'Ej5FZ-ibEtOkVkJmFBdAAA');
  assert.deepEqual(await routeValues(shell, ['id']), [VOUCHER_ID]);
  assert.equal(await shell.execute('return document.querySelector("main h1").textContent'), 'Purchase voucher');

  // A route with two identifiers: the second travels beside the first.
  await clickLink(shell, script, `/projects/${PROJECT_ID}/vendors/${VENDOR_ID}?tab=ledger`);
  const vendorUrl = new URL(
    await until('the vendor page', async () => {
      const url = await shell.url();
      return url.startsWith(`${LOCAL_ORIGIN}/projects/_/vendors/_/`) ? url : null;
    }),
  );
  assert.equal(vendorUrl.searchParams.get('tab'), 'ledger');
  assert.deepEqual(await routeValues(shell, ['id', 'vendorId']), [PROJECT_ID, VENDOR_ID]);
});

test('route data for a real branch path is read from the built-in page', async (t) => {
  const script = await pageSideScript();
  const shell = await startShell();
  t.after(() => shell.close());
  await shell.waitForPage('/login/');

  const answer = await shell.executeAsync(
    `${script};
     const done = arguments[0];
     const text = (p) => fetch(p).then((r) => r.text());
     (async () => {
       const builtIn = await text('/shop/b/_/scan/index.txt');
       const before = await text('/shop/b/main/scan/index.txt');
       const bundled = KxPageSide.isBundledDesktopShell();
       const wrapped = KxPageSide.installBundledStaticFetchRewrite();
       const after = await text('/shop/b/main/scan/index.txt');
       done({ bundled, wrapped, builtInIsPage: builtIn.startsWith('<'), beforeIsBuiltIn: before === builtIn, afterIsBuiltIn: after === builtIn });
     })().catch((e) => done({ error: String(e) }));`,
  );
  assert.deepEqual(
    { bundled: answer.bundled, builtInIsPage: answer.builtInIsPage, beforeIsBuiltIn: answer.beforeIsBuiltIn, afterIsBuiltIn: answer.afterIsBuiltIn },
    {
      bundled: true,
      builtInIsPage: false,
      // The root of every page installs the rewrite as it starts, so even the page's first
      // request for a real branch path is answered from the built-in page, not the root page.
      beforeIsBuiltIn: true,
      afterIsBuiltIn: true,
    },
  );
});
