import { render, screen } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { StaffBarcodeImage, staffBarcodeSvgMarkup } from './StaffBarcodeImage';

/** Module widths of the bars and gaps, read off the drawn rectangles (1.4 px a module). */
function modules(markup: string): number[] {
  const host = document.createElement('div');
  host.innerHTML = markup;
  const rects = [...host.querySelectorAll('g rect')].map((r): [number, number] => [Number(r.getAttribute('x')), Number(r.getAttribute('width'))]);
  const out: number[] = [];
  let end = 0;
  for (const [x, w] of rects) {
    if (out.length) out.push(Math.round((x - end) / 1.4));
    out.push(Math.round(w / 1.4));
    end = x + w;
  }
  return out;
}

// jsdom has no canvas; the drawing only asks it how wide the value's text is.
beforeAll(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({ font: '', measureText: (text: string) => ({ width: text.length * 6 }) } as never);
});

describe('attendance code as Code 128', () => {
  it('draws the code with its value under the bars, at the badge size', () => {
    const markup = staffBarcodeSvgMarkup(' SA-PRIYA01 ');
    const host = document.createElement('div');
    host.innerHTML = markup;
    expect(host.querySelector('text')?.textContent).toBe('SA-PRIYA01');
    const bars = modules(markup);
    // Start B (2 1 1 2 1 4), ten characters of 11 modules, the check character, stop of 13.
    expect(bars.slice(0, 6)).toEqual([2, 1, 1, 2, 1, 4]);
    expect(bars.reduce((a, b) => a + b, 0)).toBe(11 + 10 * 11 + 11 + 13);
    expect(bars.slice(-7)).toEqual([2, 3, 3, 1, 1, 1, 2]);
    expect(host.querySelector('g rect')?.getAttribute('height')).toBe('48');
  });

  it('draws nothing for no code', () => {
    expect(staffBarcodeSvgMarkup('')).toBe('');
    expect(staffBarcodeSvgMarkup(null)).toBe('');
  });

  it('shows as an image named by the code', () => {
    render(<StaffBarcodeImage code="SA-MEENA02" />);
    const image = screen.getByRole('img', { name: 'Attendance barcode SA-MEENA02' });
    expect(image.querySelector('svg text')?.textContent).toBe('SA-MEENA02');
  });
});
