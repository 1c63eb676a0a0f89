'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { getBusinessTypeConfig, isShopVertical, isWholesaleVertical } from '@/foundation/org/businessTypes';
import { useAuthStore } from '@/foundation/session';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Label, useToast } from '@/foundation/ui';
import { mergeShopOrgSettings } from '@/counter/settings';
import { getShopSectorConfig } from '@/inventory/sectors/shopSectors';
import { parseStaffAccess, STAFF_ACCESS_FLAG_LABELS, staffAccessFlagsShown, staffAccessFromForm } from '../access/staffAccess';
import type { StaffAccess, StaffAccessFlag } from '../access/staffAccess';
import { designationsOffered, staffDesignationLabel } from '../records/staffRecord';

export const LOGIN_ACCESS_ROLES_PATH = '/api/v1/staff/login-access-roles';

type RolesMap = Record<string, StaffAccess>;

/** Every offered designation's switches, read through the access parser so a missing one is off. */
export function readLoginAccessRoles(answer: unknown, offered: readonly string[]): RolesMap {
  const roles = answer && typeof answer === 'object' ? (answer as { roles?: unknown }).roles : undefined;
  const source = roles && typeof roles === 'object' ? (roles as Record<string, unknown>) : {};
  const out: RolesMap = {};
  for (const key of offered) out[key] = parseStaffAccess(source[key]);
  return out;
}

/** "Showing roles and permissions for your Retail Store Management · Grocery / Kirana setup." */
export function loginAccessScopeText(businessType: string | null | undefined, sector: string | null | undefined): string {
  const parts = [getBusinessTypeConfig(businessType).label];
  if (isShopVertical(businessType) && sector) parts.push(getShopSectorConfig(sector).label);
  return `Showing roles and permissions for your ${parts.join(' · ')} setup.`;
}

export function StaffLoginAccessDialog({ onClose }: { onClose(): void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const sector = useAuthStore((s) => s.activeShopSector);
  const modules = useAuthStore((s) => s.enabledModules) as Record<string, unknown>;
  const mergeShop = useAuthStore((s) => s.mergeActiveOrgShopSettings);
  const client = useQueryClient();
  const { toast } = useToast();
  const shop = isShopVertical(businessType);
  const wholesale = isWholesaleVertical(businessType);
  const deliveriesOn = modules?.deliveries === true;
  const offered = useMemo(
    () =>
      designationsOffered({ businessKind: wholesale ? 'wholesale' : shop ? 'shop' : 'other', shopSector: sector, deliveriesOn }).filter(
        (key) => key !== 'CUSTOM',
      ),
    [wholesale, shop, sector, deliveriesOn],
  );
  const flags = staffAccessFlagsShown({
    shopOrWholesale: shop || wholesale,
    shop,
    engagementOn: ['shop_loyalty', 'shop_wallet', 'shop_gift_cards'].some((key) => modules?.[key] === true),
    deliveriesOn: modules?.deliveries === true,
  });
  const labels = new Map<StaffAccessFlag, string>(STAFF_ACCESS_FLAG_LABELS.map(([flag, text]) => [flag, text]));
  const roles = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'login-access-roles'],
    queryFn: () => apiFetch<unknown>(LOGIN_ACCESS_ROLES_PATH),
    enabled: orgId !== '',
  });
  const loaded = useMemo(() => (roles.data !== undefined ? readLoginAccessRoles(roles.data, offered) : null), [roles.data, offered]);
  // The owner's edits start from what was loaded and are kept apart from it.
  const [edited, setEdited] = useState<RolesMap | null>(null);
  const draft = edited ?? loaded;
  const [chosen, setChosen] = useState<string>(offered[0] ?? '');
  const [saving, setSaving] = useState(false);

  const toggle = (flag: StaffAccessFlag, on: boolean) => {
    const from = draft?.[chosen];
    if (!draft || !from) return;
    setEdited({ ...draft, [chosen]: { ...from, [flag]: on } });
  };

  async function save() {
    if (!draft) return;
    setSaving(true);
    try {
      const whole = Object.fromEntries(Object.entries(draft).map(([key, access]) => [key, staffAccessFromForm(access)]));
      const answer = await apiFetch<{ roles?: unknown }>(LOGIN_ACCESS_ROLES_PATH, { method: 'PATCH', body: JSON.stringify({ roles: whole }) });
      const saved = answer && typeof answer.roles === 'object' && answer.roles !== null ? (answer.roles as Record<string, unknown>) : whole;
      // The shop settings keep their own copy, so pages reading them see the new templates.
      // Only this key is sent: the rest of the shop block is the cloud's as it stands (a copy held
      // here may be older, and the cloud checks some keys, such as the logo, when they change).
      const merged = mergeShopOrgSettings(useAuthStore.getState().activeOrgSettings, { staffLoginAccessByRole: saved });
      const kept = (merged.shop as Record<string, unknown> | undefined)?.staffLoginAccessByRole ?? saved;
      await apiFetch('/api/v1/organizations', { method: 'PATCH', body: JSON.stringify({ settings: { shop: { staffLoginAccessByRole: kept } } }) });
      mergeShop({ staffLoginAccessByRole: saved });
      await client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'staff'] });
      toast({ title: 'Role access saved', variant: 'success' });
      onClose();
    } catch (error) {
      toast({ title: 'Save failed', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }

  const current = draft?.[chosen];
  return (
    <Dialog open onOpenChange={(open) => (!open ? onClose() : undefined)}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>Login access by role</DialogTitle>
          <DialogDescription>
            Set what each designation can do after they accept a login invite. Individual staff inherit these permissions from their designation — payroll and commission stay per person.
          </DialogDescription>
          <p className="text-sm text-muted-foreground">{loginAccessScopeText(businessType, sector)}</p>
        </DialogHeader>
        {roles.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
        {roles.isError ? (
          <p role="alert" className="text-sm text-destructive">
            Could not load login access roles
          </p>
        ) : null}
        {draft ? (
          flags.length === 0 || offered.length === 0 ? (
            <p className="text-sm text-muted-foreground">No login permissions apply to this organization type.</p>
          ) : (
            <div className="grid gap-4 sm:grid-cols-[12rem_1fr]">
              <div role="listbox" aria-label="Designations" className="grid content-start gap-1">
                {offered.map((key) => (
                  <Button key={key} role="option" aria-selected={chosen === key} variant={chosen === key ? 'default' : 'ghost'} size="sm" className="justify-start" onClick={() => setChosen(key)}>
                    {staffDesignationLabel(key)}
                  </Button>
                ))}
              </div>
              <div className="grid content-start gap-2">
                {flags.map((flag) => (
                  <div key={flag} className="flex items-center justify-between gap-3 rounded-md border px-3 py-2">
                    <Label htmlFor={`access-${flag}`} className="text-sm font-normal">
                      {labels.get(flag)}
                    </Label>
                    <input
                      id={`access-${flag}`}
                      type="checkbox"
                      role="switch"
                      className="h-4 w-4"
                      checked={current?.[flag] === true}
                      onChange={(e) => toggle(flag, e.target.checked)}
                    />
                  </div>
                ))}
              </div>
            </div>
          )
        ) : null}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!draft || saving} onClick={() => void save()}>
            Save role access
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
