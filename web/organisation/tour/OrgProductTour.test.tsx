import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation';
import { OrgProductTour } from './OrgProductTour';
import { tourRedirectFor, tourStepsFor, withoutSetup } from './tourSteps';

const nav = vi.hoisted(() => ({ pathname: '/dashboard', search: 'setup=1', replace: vi.fn() }));
vi.mock('next/navigation', () => ({
  usePathname: () => nav.pathname,
  useSearchParams: () => new URLSearchParams(nav.search),
  useRouter: () => ({ replace: nav.replace, push: vi.fn() }),
}));

const tour = vi.hoisted(() => ({ configs: [] as { steps: { element: string }[]; onDestroyed(): void; progressText: string }[], drive: vi.fn() }));
vi.mock('driver.js', () => ({
  driver: (config: (typeof tour.configs)[number]) => {
    tour.configs.push(config);
    return { drive: tour.drive, destroy: () => config.onDestroyed() };
  },
}));

const cloud = vi.hoisted(() => ({ fail: false, posts: 0 }));
vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string) => {
    if (path !== '/api/v1/organizations/onboarding/tour-dismiss') throw new Error(`unexpected ${path}`);
    cloud.posts += 1;
    if (cloud.fail) throw new Error('offline');
    return { settings: { onboarding: { tourDismissedAt: '2026-01-15T10:00:00.000Z' }, fromCloud: true } };
  },
}));

function signIn(role: string, settings: unknown = {}) {
  useAuthStore.setState({
    activeOrganizationId: 'org-new',
    activeOrganizationName: 'Gupta Traders',
    activeBusinessType: 'SHOPKEEPER',
    role,
    enabledModules: { shop_sales: true, shop_inventory: true },
    activeOrgSettings: settings,
  });
}

/** The frame's marked entries; "hidden" ones take no room, as at a narrow width. */
function frame(marks: string[]) {
  document.body.innerHTML = marks.map((m) => `<a data-tour="${m}"></a>`).join('');
}

beforeEach(() => {
  vi.useFakeTimers();
  nav.pathname = '/dashboard';
  nav.search = 'setup=1';
  nav.replace.mockReset();
  tour.configs = [];
  tour.drive.mockReset();
  cloud.fail = false;
  cloud.posts = 0;
  vi.spyOn(Element.prototype, 'getClientRects').mockImplementation(function (this: Element) {
    const rects = this.hasAttribute('data-tour') ? [{}] : [];
    return rects as unknown as DOMRectList;
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

async function settle(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await vi.dynamicImportSettled();
  });
}

describe('product tour', () => {
  it('starts 600 ms after the dashboard opens, on the present entries only, and drops "setup"', async () => {
    signIn('OWNER');
    frame(['nav-dashboard', 'nav-shop_sales', 'global-search']);
    render(<OrgProductTour />);
    await settle(599);
    expect(tour.configs).toHaveLength(0);
    await settle(1);
    expect(tour.configs).toHaveLength(1);
    expect(tour.configs[0]!.steps.map((s) => s.element)).toEqual([
      '[data-tour="nav-dashboard"]',
      '[data-tour="nav-shop_sales"]',
      '[data-tour="global-search"]',
    ]);
    expect(tour.configs[0]!.progressText).toBe('{{current}} of {{total}}');
    expect(nav.replace).toHaveBeenCalledWith('/dashboard', { scroll: false });
    expect(tour.drive).toHaveBeenCalled();
  });

  it('does not start for a cashier, nor without any marked entry', async () => {
    signIn('CASHIER');
    frame(['nav-dashboard']);
    nav.pathname = '/shop/b/_/inventory';
    const view = render(<OrgProductTour />);
    await settle(1000);
    expect(nav.replace).not.toHaveBeenCalled();
    view.unmount();

    signIn('OWNER');
    frame([]);
    nav.pathname = '/dashboard';
    render(<OrgProductTour />);
    await settle(1000);
    expect(tour.configs).toHaveLength(0);
  });

  it('sends an owner from another page to the dashboard, but not from the cashier pages', async () => {
    signIn('OWNER');
    nav.pathname = '/shop/b/_/inventory/';
    render(<OrgProductTour />);
    await settle(0);
    expect(nav.replace).toHaveBeenCalledWith('/dashboard?setup=1');
    expect(tourRedirectFor('/cashier/bill')).toBeNull();
  });

  it('closing marks the tour dismissed; a failed call keeps the mark on this device', async () => {
    cloud.fail = true;
    signIn('OWNER');
    frame(['nav-dashboard']);
    render(<OrgProductTour />);
    await settle(600);
    await act(async () => {
      tour.configs[0]!.onDestroyed();
      await Promise.resolve();
    });
    await act(async () => {
      await vi.runAllTimersAsync();
    });
    expect(cloud.posts).toBe(1);
    const settings = useAuthStore.getState().activeOrgSettings as { onboarding?: { tourDismissedAt?: string } };
    expect(typeof settings.onboarding?.tourDismissedAt).toBe('string');
  });

  it('does not start again once dismissed', async () => {
    signIn('OWNER', { onboarding: { tourDismissedAt: '2026-01-15T10:00:00.000Z' } });
    frame(['nav-dashboard']);
    render(<OrgProductTour />);
    await settle(1000);
    expect(tour.configs).toHaveLength(0);
  });
});

describe('tour steps', () => {
  it('lists the shop modules that are on, projects for contractors, and ends with search and switcher', () => {
    expect(tourStepsFor('SHOPKEEPER', { shop_sales: true, staff: true, accounts: true }).map((s) => s.id)).toEqual([
      'dashboard', 'invoices', 'staff', 'books', 'search', 'org-switcher',
    ]);
    const contractor = tourStepsFor('CONTRACTOR', {});
    expect(contractor.map((s) => s.id)).toEqual(['dashboard', 'projects', 'search', 'org-switcher']);
    expect(contractor.find((s) => s.id === 'search')?.side).toBe('bottom');
    expect(withoutSetup('/shop/b/_/inventory', 'setup=1&tab=low')).toBe('/shop/b/_/inventory?tab=low');
  });
});
