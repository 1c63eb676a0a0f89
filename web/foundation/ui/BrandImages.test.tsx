import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { DravelleMark, PRODUCT_IMAGE_ALT, TessaronMark } from './BrandImages';
import { AppLogo } from './AppLogo';
import { COMPANY_LINE, KALVENDRIX_MARK_DARK_PATH, KALVENDRIX_MARK_LIGHT_PATH, KALVENDRIX_MARK_PATH, PRODUCT_NAME } from './brand';

afterEach(() => {
  cleanup();
  document.documentElement.className = '';
});

describe('brand marks', () => {
  it('follow the theme on the page root and fall back to the plain image', async () => {
    render(<TessaronMark />);
    const img = screen.getByAltText(PRODUCT_IMAGE_ALT) as HTMLImageElement;
    expect(img.getAttribute('src')).toBe(KALVENDRIX_MARK_LIGHT_PATH);
    await act(async () => {
      document.documentElement.classList.add('dark');
    });
    expect(img.getAttribute('src')).toBe(KALVENDRIX_MARK_DARK_PATH);
    fireEvent.error(img);
    expect(img.getAttribute('src')).toBe(KALVENDRIX_MARK_PATH);
    // The plain image failing as well is left alone rather than retried for ever.
    fireEvent.error(img);
    expect(img.getAttribute('src')).toBe(KALVENDRIX_MARK_PATH);
  });

  it('describe the maker with its slogan', () => {
    render(<DravelleMark />);
    expect(screen.getByAltText(COMPANY_LINE)).toBeTruthy();
  });
});

describe('AppLogo', () => {
  it('links to the dashboard unless the address is empty', () => {
    const { rerender } = render(<AppLogo />);
    expect(screen.getByRole('link', { name: PRODUCT_NAME }).getAttribute('href')).toBe('/dashboard');
    rerender(<AppLogo href="" />);
    expect(screen.queryByRole('link')).toBeNull();
  });

  it.each([
    [{}, ['Kalvendrix', 'by Dravelle']],
    [{ brandMode: 'company' as const, showCompanyTagline: true }, ['Dravelle', 'Software for every counter']],
    [{ showProductTagline: true }, ['Kalvendrix', 'Bill. Stock. Grow.', 'by Dravelle']],
    [{ variant: 'mark' as const }, []],
  ])('with %j shows %j', (props, texts) => {
    const { container } = render(<AppLogo href="" {...props} />);
    const shown = [...container.querySelectorAll('[data-logo-line]')].map((s) => s.textContent);
    expect(shown).toEqual(texts);
  });
});
