import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ActiveOrgModulesProvider, type ActiveOrgModules } from './activeOrgModules';
import { ModuleGate } from './ModuleGate';

afterEach(cleanup);

function renderGate(org: ActiveOrgModules | null, moduleKey: string, title?: string) {
  const gate = (
    <ModuleGate moduleKey={moduleKey} title={title}>
      <p>module page</p>
    </ModuleGate>
  );
  return render(org ? <ActiveOrgModulesProvider value={org}>{gate}</ActiveOrgModulesProvider> : gate);
}

const shop = (enabledModules: Record<string, unknown>, settings: unknown = null): ActiveOrgModules => ({
  businessType: 'SHOPKEEPER',
  enabledModules,
  settings,
});

describe('ModuleGate', () => {
  it('tells a contractor that a shop module is not part of its organisation', () => {
    renderGate({ businessType: 'CONTRACTOR', enabledModules: { shop_purchases: true }, settings: null }, 'shop_purchases');
    expect(screen.getByRole('heading').textContent).toBe('Not available for your organization');
    expect(screen.getByText('Purchases is not part of Contractor organizations.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Go to dashboard' }).getAttribute('href')).toBe('/dashboard');
    expect(screen.queryByText('module page')).toBeNull();
  });

  it('names the module by its label for the business type when no title is given', () => {
    renderGate({ businessType: 'CONTRACTOR', enabledModules: {}, settings: null }, 'shop_sales');
    expect(screen.getByText('Counter Sales is not part of Contractor organizations.')).toBeTruthy();
  });

  it('explains how to turn on a module that is off', () => {
    renderGate(shop({ deliveries: false }), 'deliveries', 'Delivery Board');
    expect(screen.getByRole('heading').textContent).toBe('Delivery Board is optional');
    expect(screen.getByText('Turn on delivery board in Manage Organization → Features.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Manage Organization' }).getAttribute('href')).toBe('/settings/organization');
    expect(screen.queryByText('module page')).toBeNull();
  });

  it.each([
    ['on in the enabled modules', shop({ deliveries: 'true' })],
    ['switched on by the owner', shop({ deliveries: false }, { modules: { deliveries: 1 } })],
  ])('shows the page when the module is %s', (_name, org) => {
    renderGate(org, 'deliveries');
    expect(screen.getByText('module page')).toBeTruthy();
    expect(screen.queryByRole('heading')).toBeNull();
  });

  it.each([
    ['no active organisation', null, 'deliveries'],
    ['an organisation without a business type', { businessType: null, enabledModules: { deliveries: true }, settings: null }, 'deliveries'],
    ['a key outside the registry', shop({ reports: true }), 'reports'],
  ])('shows nothing for %s', (_name, org, key) => {
    const { container } = renderGate(org, key);
    expect(container.innerHTML).toBe('');
  });
});
