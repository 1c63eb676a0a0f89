// A contractor's client invoice, "Save & print" in the real window: the bill the cloud numbered
// goes silently to this PC's A4 printer as the PDF the page built, and that PDF reads back with
// the bill number, the contractor's letterhead, the line and the total. The PDF carries the bill
// as the preview draws it, one picture at 203 dpi, so it is read by OCR rather than as text.
// Run by scripts/suites/53-printing-shell.sh, whose private print scheduler has the "Office-A4" queue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, rawPrinterListener, sleep, startShell } from './lib.mjs';
import { startCloud } from './cloud.mjs';
import { photograph } from './counterShell.mjs';
import { settledAt, submitPassword, type, until } from './signedInShell.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const VIKRAM = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };
const HALL = '4632c02c-8f6d-43f4-b932-9bfaaa14aac9';

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);

test('"Save & print" of a client invoice sends the numbered bill to the A4 printer as a PDF with its number and total', async (t) => {
  assert.ok(process.env.KX_A4_PORT, 'the suite points the Office-A4 queue at a loopback port');
  const office = await rawPrinterListener(Number(process.env.KX_A4_PORT));
  t.after(() => office.close());
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, VIKRAM);
  await settledAt(shell, '/dashboard/');
  // This PC's bill printer is the office's A4 printer.
  await shell.execute(`localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ receipt: 'Office-A4' })); return true;`);

  await shell.navigate(`${LOCAL_ORIGIN}/projects/_/invoices/new/?nativeId=${HALL}`);
  await until('the invoice form', () => pageSays(shell, 'New client invoice'), 45000);
  // The client comes from the work order, the GST rate from the contractor's invoice template.
  await until('the work order\'s client', () => shell.execute(`return document.querySelector('#inv-client')?.value || null;`), 30000);
  assert.equal(await shell.execute(`return document.querySelector('#inv-gst').value;`), '18');
  await type(shell, 'input[aria-label="Description 1"]', 'Second-floor plastering');
  await type(shell, 'input[aria-label="Qty 1"]', '2');
  await type(shell, 'input[aria-label="Rate 1"]', '4500');
  await type(shell, 'input[aria-label="Unit 1"]', 'lot');
  await until('the total', () => pageSays(shell, '₹10,620'), 10000);
  await photograph(shell, 'project-invoice-filled');
  const client = await shell.execute(`return document.querySelector('#inv-client').value;`);

  await until('"Save & print" pressed', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim() === 'Save & print' && !x.disabled);
    if (!b) return null; b.click(); return true;`), 10000);
  await until('the saved toast', () => pageSays(shell, 'Bill P-3 created for this project.'), 30000);
  await until('the job at the A4 printer', () => (office.jobs.length >= 1 ? true : null), 60000);
  await sleep(2000);
  assert.equal(office.jobs.length, 1, 'one press, one bill printed');
  const job = office.jobs[0];
  assert.equal(job.subarray(0, 5).toString(), '%PDF-', 'the queue passes the PDF through');
  mkdirSync(OUTPUT, { recursive: true });
  const file = path.join(OUTPUT, 'project-invoice-P-3.pdf');
  writeFileSync(file, job);
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  assert.ok(size && Math.abs(Number(size[1]) - 595.28) < 1, `A4 wide: ${info}`);
  execFileSync('pdfimages', ['-png', '-f', '1', '-l', '1', file, path.join(OUTPUT, 'project-invoice-P-3')]);
  // One thread: its OpenMP workers spin for minutes when the machine is busy.
  const text = execFileSync('tesseract', [path.join(OUTPUT, 'project-invoice-P-3-000.png'), '-', '--dpi', '203'], {
    encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, OMP_THREAD_LIMIT: '1' },
  });
  const squeezed = text.replace(/\s+/g, '').toUpperCase();
  for (const words of ['P-3', 'KAPOOR CONSTRUCTIONS', client, 'Second-floor plastering', '10,620.00'])
    assert.ok(squeezed.includes(words.replace(/\s+/g, '').toUpperCase()), `${words} in the printed bill:\n${text}`);
  // Printing over, the form is ready for the next bill.
  await until('the cleared lines', () => shell.execute(`return document.querySelector('input[aria-label="Description 1"]')?.value === '' || null;`), 15000);
  await photograph(shell, 'project-invoice-printed');
});
