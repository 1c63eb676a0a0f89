'use client';

import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'next/navigation';
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from 'react';
import {
  BILLING_BY_DRAVELLE,
  BundledShellLink,
  Button,
  FieldHint,
  FormFeedback,
  Input,
  Label,
  PRODUCT_NAME,
  PageLoader,
  Switch,
  apiFetch,
  cn,
  formatCustomerNameInput,
  formatCustomerNameLive,
  getBusinessTypeConfig,
  isShopVertical,
  normalizeModuleToggleMap,
  useAuthStore,
  useFormFeedback,
  useRegisterUnsavedForm,
  useShopPath,
  useToast,
  type ModuleToggleMap,
} from '@/foundation';
import { SHOP_SECTORS } from '@/inventory/sectors';
import { AttendancePhotoGeoSettingsCard, readAttendanceGeofenceForm, readAttendancePhotoGeoForm } from '@/staff/photo/AttendancePhotoGeoSettingsCard';
import { OrgModuleToggles } from '../onboarding/OrgModuleToggles';
import { moduleSwitchOn, sectorLabel, selectableBusinessTypes, toggleSector } from '../onboarding/onboardingModel';
import { SettingsConfigRow, SettingsPageHeader, settingsCardClass } from '../settings/SettingsBlocks';
import {
  LOGO_ACCEPT,
  buildBusinessProfilePatch,
  businessProfileFromOrganization,
  checkLogoFile,
  defaultsSummary,
  isBusinessProfileDirty,
  labelsSummary,
  modulesSummary,
  sectorSummary,
  sidebarSummary,
  staffOn,
  validateBusinessProfile,
  type BusinessProfileForm,
  type OrganizationRecord,
  type UnmarkedDayPolicy,
} from './businessProfileModel';
import { AttendanceRuleEditors } from './AttendanceRuleEditors';
import { DeletionNotice, DeletionEntry, type DeletionState } from './OrganizationDeletion';

const TYPE_BUTTON_LABELS: Record<string, string> = { SHOPKEEPER: 'Shop', CONTRACTOR: 'Contractor', ARCHITECT: 'Architect' };

type Row = 'sectors' | 'sidebar' | 'modules' | 'defaults' | 'labels' | null;

function readFile(file: File): Promise<{ head: Uint8Array; dataUrl: string }> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error);
    reader.onload = () => {
      const dataUrl = String(reader.result);
      file
        .slice(0, 512)
        .arrayBuffer()
        .then((buffer) => resolve({ head: new Uint8Array(buffer), dataUrl }), reject);
    };
    reader.readAsDataURL(file);
  });
}

function SidebarPreview({ form }: { form: BusinessProfileForm }) {
  const on = form.sidebarBrandingEnabled;
  const name = form.sidebarDisplayName.trim() || 'Your shop';
  const letter = (form.sidebarDisplayName.trim()[0] ?? 'O').toUpperCase();
  return (
    <figure className="space-y-2" aria-label="Sidebar preview">
      <p className="text-sm font-medium">Sidebar preview</p>
      <div className={cn('w-48 rounded-lg border bg-background p-3 shadow-sm', !on && 'opacity-60')}>
        <div className="mb-3 flex items-center gap-2">
          {on && form.logoUrl ? (
            // eslint-disable-next-line @next/next/no-img-element -- a data address; never inlined as markup
            <img src={form.logoUrl} alt="" className="h-8 w-8 rounded object-contain" />
          ) : (
            <span className="flex h-8 w-8 items-center justify-center rounded bg-primary text-sm font-bold text-primary-foreground">
              {on ? letter : 'K'}
            </span>
          )}
          <div className="min-w-0">
            <p className="truncate text-sm font-semibold">{on ? name : PRODUCT_NAME}</p>
            <p className="truncate text-[0.65rem] text-muted-foreground">{BILLING_BY_DRAVELLE}</p>
          </div>
        </div>
        {['Home', 'Bills', 'Stock'].map((entry) => (
          <p key={entry} className="rounded px-2 py-1 text-xs text-muted-foreground">
            {entry}
          </p>
        ))}
      </div>
      <figcaption className="text-xs text-muted-foreground">
        {on ? 'How your shop name and logo appear in the left menu.' : 'Default app branding when custom sidebar is off.'}
      </figcaption>
    </figure>
  );
}

function Check({ label, checked, disabled, onChange }: { label: string; checked: boolean; disabled: boolean; onChange(on: boolean): void }) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" className="h-4 w-4" checked={checked} disabled={disabled} onChange={(e) => onChange(e.target.checked)} />
      {label}
    </label>
  );
}

export interface BusinessProfileLoaded {
  organization: OrganizationRecord;
  deletion: DeletionState;
}

async function loadProfile(): Promise<BusinessProfileLoaded> {
  const [organization, list] = await Promise.all([
    apiFetch<OrganizationRecord>('/api/v1/organizations'),
    apiFetch<{ organizations?: Record<string, unknown>[] }>('/api/v1/organizations/list'),
  ]);
  const entry = (list.organizations ?? []).find((o) => o.id === organization.id) ?? {};
  return {
    organization,
    deletion: {
      canDelete: entry.canDelete === true,
      canCancel: entry.canCancelScheduledDeletion === true,
      scheduledAt:
        (typeof entry.scheduledDeletionAt === 'string' ? entry.scheduledDeletionAt : null) ?? organization.scheduledDeletionAt ?? null,
    },
  };
}

/** "/settings/organization": the owner's business profile, saved in one call. */
export function BusinessProfilePage() {
  const role = useAuthStore((s) => s.role);
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const owner = role === 'OWNER';
  const feedback = useFormFeedback();
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const router = useRouter();
  const queryClient = useQueryClient();
  const [loaded, setLoaded] = useState<BusinessProfileLoaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [form, setForm] = useState<BusinessProfileForm | null>(null);
  const [saved, setSaved] = useState<BusinessProfileForm | null>(null);
  const [row, setRow] = useState<Row>(null);
  const [saving, setSaving] = useState(false);
  const logoInput = useRef<HTMLInputElement>(null);

  const apply = useCallback((next: BusinessProfileLoaded) => {
    const normalised = businessProfileFromOrganization(next.organization);
    setLoaded(next);
    setForm(normalised);
    setSaved(normalised);
    setLoadError(null);
  }, []);
  const failLoad = useCallback((error: unknown) => {
    setLoadError(error instanceof Error && error.message ? error.message : 'Failed to load organization');
  }, []);
  const reload = useCallback(() => loadProfile().then(apply, failLoad), [apply, failLoad]);

  useEffect(() => {
    if (!orgId) return;
    let live = true;
    loadProfile().then(
      (next) => live && apply(next),
      (error: unknown) => live && failLoad(error),
    );
    return () => {
      live = false;
    };
  }, [orgId, apply, failLoad]);

  const dirty = form !== null && isBusinessProfileDirty(form, saved);
  const update = (change: Partial<BusinessProfileForm>) => setForm((f) => (f ? { ...f, ...change } : f));

  const save = async (): Promise<boolean> => {
    if (!form || !loaded) return false;
    const problem = validateBusinessProfile(form);
    if (problem) {
      feedback.showWarning(problem);
      return false;
    }
    setSaving(true);
    try {
      const answer = await apiFetch<OrganizationRecord & { settings?: Record<string, unknown> }>('/api/v1/organizations', {
        method: 'PATCH',
        body: JSON.stringify(buildBusinessProfilePatch(form)),
      });
      const settings = (answer.settings ?? {}) as Record<string, unknown>;
      const modules = normalizeModuleToggleMap(settings.modules);
      const store = useAuthStore.getState();
      store.setActiveOrg(
        answer.id,
        answer.name ?? form.name.trim(),
        store.role ?? 'OWNER',
        answer.businessType ?? form.businessType,
        answer.shopSector ?? null,
        typeof modules.staff === 'boolean' ? modules.staff : answer.enableStaff === true,
        modules,
        answer.timezone || 'Asia/Kolkata',
        store.linkedStaffId,
        store.linkedStaffName,
        settings,
        store.linkedStaffAccess,
      );
      void store.bootstrap();
      const next: BusinessProfileForm = { ...form, moduleToggles: businessProfileFromOrganization(answer).moduleToggles };
      setForm(next);
      setSaved(next);
      feedback.clear();
      toast({ title: 'Organization updated' });
      return true;
    } catch (error) {
      feedback.applyError(error, 'Failed to update organization');
      return false;
    } finally {
      setSaving(false);
    }
  };

  useRegisterUnsavedForm({
    isDirty: owner && dirty,
    message: 'Business profile has unsaved changes.',
    save,
    discard: () => setForm(saved),
  });

  const onLogo = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    const clear = () => {
      input.value = '';
    };
    try {
      const { head, dataUrl } = await readFile(file);
      const checked = checkLogoFile(file.size, file.type, head);
      if ('error' in checked) {
        feedback.showWarning(checked.error);
        return clear();
      }
      update({ logoUrl: dataUrl });
      feedback.clear();
    } catch {
      feedback.showError('Could not read the logo file');
      clear();
    }
  };

  if (!orgId || (!loaded && !loadError)) return <PageLoader label="Loading organization..." />;
  if (loadError || !form || !loaded) return <FormFeedback error={loadError ?? 'Failed to load organization'} />;

  const locked = !owner;
  const isShopkeeper = form.businessType === 'SHOPKEEPER';
  const toggles: ModuleToggleMap = form.moduleToggles;
  const deliveriesOn = moduleSwitchOn('deliveries', toggles, form.businessType, form.enableStaff);
  const staff = staffOn(form);

  return (
    <div className="space-y-4 pb-24">
      <SettingsPageHeader
        title="Business profile"
        description={owner ? 'Set name and type here. Use Configure on each row for trade, features, and more — then Save.' : 'Only the owner can edit business settings.'}
      />
      {owner ? (
        <DeletionNotice
          orgId={loaded.organization.id}
          deletion={loaded.deletion}
          onCancelled={async () => {
            await reload();
            void useAuthStore.getState().bootstrap();
          }}
        />
      ) : null}

      <section className={cn(settingsCardClass, 'space-y-4')} aria-label="Business basics">
        <h3 className="text-base font-semibold">Business basics</h3>
        <div className="space-y-1.5">
          <Label htmlFor="biz-name">Business name</Label>
          <Input
            id="biz-name"
            value={form.name}
            disabled={locked}
            onChange={(e) => update({ name: formatCustomerNameLive(e.target.value) })}
            onBlur={() => update({ name: formatCustomerNameInput(form.name) })}
          />
        </div>
        <div className="space-y-1.5">
          <Label>Business type</Label>
          <div className="flex flex-wrap gap-2">
            {selectableBusinessTypes(saved?.businessType).map((type) => (
              <Button
                key={type}
                type="button"
                size="sm"
                variant={form.businessType === type ? 'default' : 'outline'}
                aria-pressed={form.businessType === type}
                disabled={locked}
                onClick={() => update({ businessType: type })}
              >
                {TYPE_BUTTON_LABELS[type] ?? getBusinessTypeConfig(type).label}
              </Button>
            ))}
          </div>
          {saved && form.businessType !== saved.businessType ? (
            <FieldHint>Changing business type resets your setup checklist. Save to apply.</FieldHint>
          ) : null}
        </div>
      </section>

      {isShopkeeper ? (
        <SettingsConfigRow
          title="Shop trade / sector"
          description="Turn sectors on for your shop. First enabled sector is primary."
          summary={sectorSummary(form)}
          open={row === 'sectors'}
          onOpenChange={(open) => setRow(open ? 'sectors' : null)}
          dialogTitle="Shop trade / sector"
          dialogDescription="Enable every sector that applies. At least one must stay on."
          disabled={locked}
        >
          <ul className="divide-y rounded-lg border">
            {SHOP_SECTORS.map((sector) => {
              const on = form.businessTypes.includes(sector);
              return (
                <li key={sector} className="flex items-center justify-between gap-3 px-3 py-2">
                  <span className="text-sm">
                    {sectorLabel(sector)}
                    {form.businessTypes[0] === sector ? <span className="ml-2 text-xs text-primary">Primary sector</span> : null}
                  </span>
                  <Switch
                    aria-label={sectorLabel(sector)}
                    checked={on}
                    disabled={locked}
                    onCheckedChange={(next) => update({ businessTypes: toggleSector(form.businessTypes, sector, next) })}
                  />
                </li>
              );
            })}
          </ul>
          {form.businessTypes.includes('OTHER') ? (
            <div className="space-y-1.5">
              <Label htmlFor="biz-custom">Custom business type</Label>
              <Input
                id="biz-custom"
                maxLength={120}
                placeholder="e.g. Mobile Repair & Accessories"
                value={form.customBusinessType}
                disabled={locked}
                onChange={(e) => update({ customBusinessType: e.target.value })}
              />
            </div>
          ) : null}
        </SettingsConfigRow>
      ) : null}

      {isShopkeeper ? (
        <SettingsConfigRow
          title="App sidebar branding"
          description="Logo and name shown in the left menu."
          summary={sidebarSummary(form)}
          open={row === 'sidebar'}
          onOpenChange={(open) => setRow(open ? 'sidebar' : null)}
          dialogTitle="Sidebar branding"
          dialogDescription="See the live sidebar preview while you edit name and logo."
          disabled={locked}
        >
          <div className="grid gap-4 sm:grid-cols-[1fr_auto]">
            <div className="space-y-4">
              <div className="flex items-center justify-between gap-3">
                <label htmlFor="sidebar-on">
                  <span className="block text-sm font-medium">Use my brand in sidebar</span>
                  <span className="block text-xs text-muted-foreground">Turn off to keep the default Kalvendrix sidebar for this organization.</span>
                </label>
                <Switch id="sidebar-on" checked={form.sidebarBrandingEnabled} disabled={locked} onCheckedChange={(on) => update({ sidebarBrandingEnabled: on })} />
              </div>
              <div className="space-y-1.5">
                <Label htmlFor="sidebar-name">Sidebar display name</Label>
                <Input
                  id="sidebar-name"
                  maxLength={80}
                  placeholder={form.name.trim() || 'Your shop name'}
                  value={form.sidebarDisplayName}
                  disabled={locked || !form.sidebarBrandingEnabled}
                  onChange={(e) => update({ sidebarDisplayName: e.target.value })}
                />
                <FieldHint>Leave blank to use organization name. Small label text uses a separate brand name in Shop label printing.</FieldHint>
              </div>
              <div className="space-y-1.5">
                <Label htmlFor="shop-logo">Shop logo</Label>
                <FieldHint>Used in the sidebar and on full-size barcode labels.</FieldHint>
                <input
                  id="shop-logo"
                  ref={logoInput}
                  type="file"
                  accept={LOGO_ACCEPT}
                  className="block text-sm"
                  disabled={locked || !form.sidebarBrandingEnabled}
                  onChange={(e) => void onLogo(e)}
                />
                {form.logoUrl ? (
                  <div className="flex items-center gap-3">
                    {/* eslint-disable-next-line @next/next/no-img-element -- shown as an image only, never inlined */}
                    <img src={form.logoUrl} alt="Shop logo" className="h-12 w-12 rounded border object-contain" />
                    <Button type="button" variant="outline" size="sm" disabled={locked || !form.sidebarBrandingEnabled} onClick={() => update({ logoUrl: null })}>
                      Remove
                    </Button>
                  </div>
                ) : null}
              </div>
              <FormFeedback warning={feedback.warning} error={null} />
            </div>
            <SidebarPreview form={form} />
          </div>
        </SettingsConfigRow>
      ) : null}

      <SettingsConfigRow
        title="Features (modules)"
        description="Choose what appears in your menu — Bills, Stock, Staff, etc."
        summary={modulesSummary(form)}
        open={row === 'modules'}
        onOpenChange={(open) => setRow(open ? 'modules' : null)}
        dialogTitle="Features & modules"
        dialogDescription="Turn modules on or off for this business."
        disabled={locked}
      >
        <OrgModuleToggles
          businessType={form.businessType}
          primaryShopSector={form.businessTypes[0] ?? null}
          moduleToggles={toggles}
          enableStaff={form.enableStaff}
          disabled={locked}
          onToggle={(key, on) => update({ moduleToggles: { ...toggles, [key]: on } })}
        />
        {deliveriesOn ? (
          <div className="space-y-2 rounded-lg border p-3">
            <div className="flex items-center justify-between gap-3">
              <label htmlFor="courier-on">
                <span className="block text-sm font-medium">Courier / shipment tracking</span>
                <span className="block text-xs text-muted-foreground">
                  Spreadsheet-style fields for garment and courier deliveries — tracking ID, dispatch date, CSV export, and more.
                </span>
              </label>
              <Switch
                id="courier-on"
                checked={form.deliverySettings.courierTrackingEnabled}
                disabled={locked}
                onCheckedChange={(on) => update({ deliverySettings: { ...form.deliverySettings, courierTrackingEnabled: on } })}
              />
            </div>
            {form.deliverySettings.courierTrackingEnabled ? (
              <p className="text-xs">
                Add delivery, courier, and order-source presets on the Deliveries page (Settings).{' '}
                <BundledShellLink href="/deliveries" className="text-primary underline">
                  /deliveries
                </BundledShellLink>
              </p>
            ) : null}
          </div>
        ) : null}
      </SettingsConfigRow>

      <SettingsConfigRow
        title="Defaults & staff"
        description="Salary rules and staff attendance options."
        summary={defaultsSummary(form)}
        open={row === 'defaults'}
        onOpenChange={(open) => setRow(open ? 'defaults' : null)}
        dialogTitle="Defaults & staff"
        disabled={locked}
      >
        <div className="space-y-4">
          <div className="space-y-1.5">
            <Label htmlFor="unmarked">Unmarked days</Label>
            <select
              id="unmarked"
              className="h-9 w-full rounded-md border bg-background px-3 text-sm"
              value={form.unmarkedPolicy}
              disabled={locked}
              onChange={(e) => update({ unmarkedPolicy: e.target.value as UnmarkedDayPolicy })}
            >
              <option value="EXCLUDED">Working (full month for monthly salary)</option>
              <option value="PRESENT">Present</option>
              <option value="ABSENT">Absent</option>
            </select>
          </div>
          <div className="space-y-1.5">
            <Label htmlFor="completion">Completion days</Label>
            <Input id="completion" type="number" min={1} max={3650} value={form.defaultCompletionDays} disabled={locked} onChange={(e) => update({ defaultCompletionDays: e.target.value })} />
          </div>
          {staff ? (
            <AttendanceRuleEditors
              stored={{ attendanceShiftRules: form.attendanceShiftRules, attendanceDurationRules: form.attendanceDurationRules }}
              disabled={locked}
              onChange={update}
            />
          ) : null}
          {staff ? (
            <div className="space-y-2 rounded-lg border p-3">
              <p className="text-sm font-semibold">Staff attendance barcodes</p>
              <p className="text-xs text-muted-foreground">Choose what appears on printed barcode labels for your team.</p>
              {(
                [
                  ['showName', 'Staff name'],
                  ['showRole', 'Role / job title'],
                  ['showPhone', 'Phone number'],
                  ['showEmail', 'Email address'],
                  ['showOrgName', 'Organization name'],
                ] as const
              ).map(([key, label]) => (
                <Check
                  key={key}
                  label={label}
                  checked={form.staffBarcodeLabel[key]}
                  disabled={locked}
                  onChange={(on) => update({ staffBarcodeLabel: { ...form.staffBarcodeLabel, [key]: on } })}
                />
              ))}
              <p className="text-xs text-muted-foreground">Generate and print barcodes from Staff → People.</p>
            </div>
          ) : null}
          {staff ? (
            <AttendancePhotoGeoSettingsCard
              photoGeo={readAttendancePhotoGeoForm(form)}
              geofence={readAttendanceGeofenceForm(form)}
              disabled={locked}
              onPhotoGeoChange={(next) => update({ attendancePhotoGeo: { ...form.attendancePhotoGeo, ...next } })}
              onGeofenceChange={(next) => update({ attendanceGeofence: { ...form.attendanceGeofence, ...next } })}
            />
          ) : (
            <p className="text-sm text-muted-foreground">Turn on Staff under Features to configure barcode labels and attendance.</p>
          )}
        </div>
      </SettingsConfigRow>

      {isShopVertical(form.businessType) ? (
        <SettingsConfigRow
          title="Labels & bills"
          description="Small price labels and invoice print settings."
          summary={labelsSummary(form)}
          open={row === 'labels'}
          onOpenChange={(open) => setRow(open ? 'labels' : null)}
          dialogTitle="Labels & bills"
          disabled={locked}
        >
          <div className="space-y-3">
            <div className="space-y-1.5">
              <Label htmlFor="brand-small">Brand name (small labels)</Label>
              <Input
                id="brand-small"
                placeholder={form.name.trim() || 'Your brand'}
                value={form.brandName}
                disabled={locked}
                onChange={(e) => update({ brandName: e.target.value })}
              />
              <FieldHint>Optional shorthand for tiny labels. Full labels use the shop logo from sidebar branding.</FieldHint>
            </div>
            <p className="text-sm text-muted-foreground">GSTIN, footer, and print layout live in invoice settings.</p>
            <Button asChild variant="outline" size="sm">
              <BundledShellLink href={shopPath('/invoices/settings')}>Open invoice & printing settings</BundledShellLink>
            </Button>
          </div>
        </SettingsConfigRow>
      ) : null}

      {owner ? (
        <DeletionEntry
          orgId={loaded.organization.id}
          name={saved?.name ?? form.name}
          deletion={loaded.deletion}
          queryClient={queryClient}
          onDone={(message) => {
            toast({ title: message });
            router.push('/dashboard');
          }}
        />
      ) : null}

      <FormFeedback warning={row === 'sidebar' ? null : feedback.warning} error={feedback.error} />

      {owner && dirty ? (
        <div className="flex justify-end gap-2 border-t px-2 py-3" data-testid="profile-save-bar">
          <Button type="button" variant="outline" disabled={saving} onClick={() => setForm(saved)}>
            Cancel
          </Button>
          <Button type="button" disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving...' : 'Save changes'}
          </Button>
        </div>
      ) : null}
    </div>
  );
}
