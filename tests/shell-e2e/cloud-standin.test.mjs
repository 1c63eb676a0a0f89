import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startShell } from './lib.mjs';
import { startCloud, CLOUD_ORIGIN } from './cloud.mjs';

test('pages in the shell reach the cloud stand-in over TLS with their own origin', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');

  const answer = await shell.executeAsync(
    `const [origin, done] = arguments;
     fetch(origin + '/api/v1/app/version', { credentials: 'include', headers: { 'X-Kalvendrix-Client': 'desktop' } })
       .then(async (r) => done({ status: r.status, body: await r.json() }), (e) => done({ error: String(e) }));`,
    [CLOUD_ORIGIN],
  );
  assert.equal(answer.error, undefined, answer.error);
  assert.equal(answer.status, 200);
  assert.equal(typeof answer.body.data.desktop.latest, 'string');
});
