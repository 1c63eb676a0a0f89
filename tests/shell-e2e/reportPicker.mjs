// The range calendar of the report pages, driven as a person picks in it.
import { sleep } from './lib.mjs';

/** Picks one day in the open range calendar, paging back or forward to reach it. */
export async function pickDay(shell, day) {
  const date = new Date(`${day}T12:00:00`);
  const name = `${date.toLocaleDateString('en-US', { month: 'long' })} ${date.getDate()}`;
  const ordinal = `, ${date.getFullYear()}`;
  for (let step = 0; step < 24; step += 1) {
    const done = await shell.execute(`const dialog = document.querySelector('[role="dialog"]');
      if (!dialog) return 'closed';
      const day = [...dialog.querySelectorAll('button')].find((b) => new RegExp(arguments[0] + '(st|nd|rd|th)' + arguments[1]).test(b.getAttribute('aria-label') ?? ''));
      // The moment of the pick, for a benchmark's timing from it.
      if (day) { window.__kxPickedAt = performance.now(); day.click(); return 'picked'; }
      const months = [...dialog.querySelectorAll('[role="grid"]')].map((g) => new Date('1 ' + g.getAttribute('aria-label')));
      const back = !Number.isNaN(months[0]?.getTime()) && new Date(arguments[2]) < months[0];
      const nav = [...dialog.querySelectorAll('button')].find((b) => new RegExp(back ? 'previous month' : 'next month', 'i').test(b.getAttribute('aria-label') ?? ''));
      nav?.click();
      return null;`, [name, ordinal, date.toISOString()]);
    if (done === 'picked') return;
    if (done === 'closed') throw new Error(`the calendar closed before ${day}`);
    await sleep(300);
  }
  throw new Error(`the calendar never showed ${day}`);
}
