import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { OrgModuleToggles } from './OrgModuleToggles';

describe('the module switches', () => {
  const show = (sectorTags: boolean) =>
    render(
      <OrgModuleToggles businessType="SHOPKEEPER" primaryShopSector="GROCERY" moduleToggles={{}} enableStaff={false} sectorTags={sectorTags} onToggle={() => undefined} />,
    );

  it('tag a sector-only module with its sectors where the console asks for it, and nowhere else', () => {
    const { unmount } = show(true);
    const row = screen.getByRole('switch', { name: 'Batch / FEFO' }).closest('li') as HTMLElement;
    expect(within(row).getByText('GROCERY, PHARMACY')).toBeTruthy();
    unmount();
    show(false);
    expect(screen.queryByText('GROCERY, PHARMACY')).toBeNull();
  });
});
