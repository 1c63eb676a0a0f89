// The site books and design stages in real Chromium against the cloud stand-in. The demo
// contractor Vikram adds a BOQ line of 12.5 sqm at ₹180 to the Sector 21 hall (it reads
// "= ₹2,250" and the next line keeps "sqm"), opens the measurement book and the material log;
// the demo architect Ananya adds two revisions to "Concept" and moves it from APPROVED straight
// back to PENDING, and is sent to the dashboard from the contractor's page. Photographed at both
// window sizes (e2e/output/).
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { pageFetch } from './harness/pageFetch';
import { photograph, signInAs } from './harness/photos';

const VIKRAM = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };
const ANANYA = { email: 'ananya@studiomehta.example', password: 'Mehta@2025' };
const STUDIO = 'f2c6e8a0-4b1d-4f3e-9a7c-5d6e7f8a9b02';
const RESIDENCE = 'b7d3e1f0-2c4a-4b6e-8d9f-0a1b2c3d4e51';

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function shown(page: Page, text: string | RegExp): Promise<void> {
  await page.getByText(text).first().waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('body'))?.slice(0, 500)}`);
  });
}

async function open(page: Page, route: string, project: string): Promise<void> {
  await page.goto(route);
  await page.getByRole('option', { name: project }).waitFor({ state: 'attached', timeout: 30_000 });
  await page.getByLabel('Project').selectOption({ label: project });
}

describe('site books and design stages', () => {
  it('adds a BOQ line that reads its amount and keeps the unit, then shows the measurement book and the material log', async () => {
    const { page } = browser;
    await page.setViewportSize({ width: 1280, height: 800 });
    await signInAs(page, VIKRAM);
    await open(page, '/contractor/boq', 'Community Hall');
    await shown(page, 'Excavation in foundation trenches');
    await page.getByLabel('Description').fill('Wall putty, two coats');
    await page.getByLabel('Qty').fill('12.5');
    await page.getByLabel('Rate ₹').fill('180');
    await page.getByRole('button', { name: 'Add line' }).click();
    await shown(page, '12.5 sqm × ₹180 = ₹2,250');
    expect(await page.getByLabel('Unit').inputValue()).toBe('sqm');
    expect(await page.getByLabel('Description').inputValue()).toBe('');
    await page.getByText('12.5 sqm × ₹180 = ₹2,250').scrollIntoViewIfNeeded();
    await photograph(page, 'site-boq');

    await page.getByRole('button', { name: 'Measurements' }).click();
    await shown(page, 'Internal plaster, hall east wall');
    await photograph(page, 'site-measurements');

    await open(page, '/contractor/material', 'Community Hall');
    await shown(page, 'Cement (OPC 43) 40 bags → Site A — foundation');
    await page.getByText('Issue log').scrollIntoViewIfNeeded();
    await photograph(page, 'site-material');
  });

  it('numbers two revisions of one stage and moves an approved stage back to pending in one tap', async () => {
    const { page } = browser;
    await signInAs(page, ANANYA);
    await open(page, '/architect/stages', 'Verma Residence');
    const concept = page.getByRole('listitem', { name: 'Concept' });
    await concept.getByText('Fee ₹25,000').waitFor({ timeout: 30_000 });
    for (const title of ['Sketch v1', 'Sketch v2']) {
      await concept.getByPlaceholder('New revision title').fill(title);
      await concept.getByRole('button', { name: 'Add revision' }).click();
      await concept.getByText(new RegExp(`: ${title} · Ananya Mehta$`)).waitFor({ timeout: 30_000 });
    }
    expect(await concept.getByRole('listitem').allTextContents()).toEqual(['R1: Sketch v1 · Ananya Mehta', 'R2: Sketch v2 · Ananya Mehta']);

    expect(await concept.getByRole('button', { name: 'APPROVED' }).getAttribute('aria-pressed')).toBe('true');
    await concept.getByRole('button', { name: 'PENDING' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label="Concept"] button[aria-pressed="true"]')?.textContent === 'PENDING');
    const answer = await pageFetch(page, `/api/v1/architect/stages?projectId=${RESIDENCE}`, { method: 'GET', headers: { 'X-Organization-Id': STUDIO } });
    if (!answer.ok) throw new Error(answer.error);
    const stages = (answer.json as { data: { name: string; status: string; revisions: unknown[] }[] }).data;
    expect(stages.find((s) => s.name === 'Concept')).toMatchObject({ status: 'PENDING', revisions: [{ revisionNo: 1 }, { revisionNo: 2 }] });
    await photograph(page, 'site-stages');

    await page.goto('/contractor/boq');
    await page.waitForURL((url) => url.pathname.startsWith('/dashboard'), { timeout: 30_000 });
  });
});
