// Every page a signed-in owner works on, opened in the real window: each one settles on its own
// content (no error view, no endless loading) and is photographed at both window sizes, so a
// person can look at the program as the shop sees it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN } from './lib.mjs';
import { screenshot, signedInShell } from './signedInShell.mjs';
import { OWNER_PAGES as PAGES, settledText } from './ownerPages.mjs';

// The demo contractor's pages, opened as Vikram: identifiers travel in the query, as the
// shell's own links carry them.
const HALL = '4632c02c-8f6d-43f4-b932-9bfaaa14aac9';
const RAMESH = '0b7c3a51-2d1e-4f6a-8c9b-1a2b3c4d5e03';
const PROJECT_PAGES = [
  ['/projects/', 'Community Hall'],
  [`/projects/_/?nativeId=${HALL}`, 'Spent by Partner'],
  [`/projects/_/?nativeId=${HALL}&tab=expenses`, 'Site tea and water'],
  [`/projects/_/invoices/new/?nativeId=${HALL}`, 'New client invoice'],
  [`/projects/_/vendors/_/?nativeId=${HALL}&nativeId2=${RAMESH}`, 'got from you'],
  [`/expenses/new/?projectId=${HALL}`, 'Record what you paid from your pocket'],
  ['/work-orders/new/', 'Upload & Review'],
  ['/contractor/boq/', 'Select a project to continue.'],
  ['/contractor/material/', 'Select a project to continue.'],
];
const CONTRACTOR = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };

/** Opens each page, waits for it to settle and photographs it; answers what was wrong. */
async function tour(shell, pages) {
  const problems = [];
  // Parts of routes, comma-separated, to look at some pages again.
  const only = process.env.KX_TOUR_ONLY?.split(',').filter(Boolean);
  for (const [route, expected] of pages.filter(([r]) => !only || only.some((part) => r.includes(part)))) {
    await shell.navigate(`${LOCAL_ORIGIN}${route}`);
    let text;
    try {
      text = await settledText(shell, route);
    } catch (error) {
      const shown = await shell.execute('return document.body.innerText.slice(0, 300);');
      problems.push(`${route}: ${error.message} — shows ${JSON.stringify(shown)}`);
      text = '';
    }
    const alert = await shell.execute(
      `return [...document.querySelectorAll('[role="alert"]')].map((e) => e.innerText).join(' | ');`,
    );
    if (/Something went wrong/.test(alert)) problems.push(`${route}: error view — ${alert}`);
    if (expected && !text.includes(expected)) problems.push(`${route}: no "${expected}"`);
    const name = `tour${route.split('?')[0].replaceAll('/_/', '/').replace(/\/$/, '').replaceAll('/', '-')}${route.split('?')[0].endsWith('/_/') ? '-one' : ''}${route.includes('tab=') ? `-${route.split('tab=')[1]}` : ''}${route.includes('section=') ? `-${route.split('section=')[1]}` : ''}`;
    for (const [width, height] of [[1280, 800], [1024, 680]]) {
      await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
      await screenshot(shell, `${name}-${width}x${height}`);
    }
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
  }
  return problems;
}

test('every owner page opens on its own content at both window sizes', async (t) => {
  const { shell } = await signedInShell(t);
  assert.deepEqual(await tour(shell, PAGES), []);
});

test('the contractor\'s project pages open on their own content at both window sizes', async (t) => {
  const { shell } = await signedInShell(t, CONTRACTOR);
  assert.deepEqual(await tour(shell, PROJECT_PAGES), []);
});
