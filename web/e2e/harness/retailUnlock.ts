// Opening the demo shop's retail bills as the owner does: the command palette's "DEV Mode" and
// the shop's unlock code.
import type { Page } from 'playwright-core';

import { DEMO_UNLOCK_CODE } from './demo';

/** On a signed-in page with the frame's search button: unlocks retail bills for eight hours. */
export async function unlockRetailBills(page: Page, code: string = DEMO_UNLOCK_CODE): Promise<void> {
  await page.getByRole('button', { name: /Search…/ }).click();
  await page.getByPlaceholder('Search or jump to…').fill('developer tools');
  await page.getByRole('option', { name: 'DEV Mode' }).or(page.getByText('DEV Mode', { exact: true })).first().click();
  await page.getByRole('heading', { name: 'Developer Mode' }).waitFor();
  await page.getByLabel('Enter unlock code').fill(code);
  await page.getByRole('button', { name: 'Unlock' }).click();
  await page.getByRole('heading', { name: 'Developer Mode' }).waitFor({ state: 'detached' });
  await page.getByTitle('Exit DEV Mode').waitFor();
}
