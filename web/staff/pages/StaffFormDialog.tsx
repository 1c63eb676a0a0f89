'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useShopBranchConfig } from '@/foundation/branch';
import { formatStaffJoinCode } from '@/foundation/signin';
import { useAuthStore } from '@/foundation/session';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label, Textarea, useToast } from '@/foundation/ui';
import { isShopVertical, isWholesaleVertical } from '@/foundation/org/businessTypes';
import { canManageOrg } from '@/foundation/org';
import { PaymentTerminalPanel, StaffUpiPanel } from '@/counter/invoicesettings';
import { COMMISSION_KINDS, commissionKindsFor, designationsOffered, loginInviteMessage, staffDesignationLabel, type LoginInvite, type StaffRecord } from '../records/staffRecord';
import { newStaffForm, staffBodyOf, staffFormOf, staffFormProblem, withDesignation, type StaffForm } from '../records/staffForm';
import { StaffBarcodeImage } from '../badges/StaffBarcodeImage';
import { squarePhotoDataUrl } from './squarePhoto';

const selectClass = 'h-9 rounded-md border bg-background px-3 text-sm';

export function StaffFormDialog({ member, onClose, onSaved }: { member: StaffRecord | null; onClose(): void; onSaved(): Promise<void> }) {
  const zone = useAuthStore((s) => s.timezone);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const sector = useAuthStore((s) => s.activeShopSector);
  const modules = useAuthStore((s) => s.enabledModules) as Record<string, unknown>;
  // The card machine is the shop's, kept in the invoice settings only the owner changes.
  const ownsShop = canManageOrg(useAuthStore((s) => s.role));
  const { toast } = useToast();
  const [form, setForm] = useState<StaffForm>(() => (member ? staffFormOf(member) : newStaffForm(orgTodayKey(zone))));
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof StaffForm>(key: K, value: StaffForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const offered = designationsOffered({
    businessKind: isWholesaleVertical(businessType) ? 'wholesale' : isShopVertical(businessType) ? 'shop' : 'other',
    shopSector: sector,
    deliveriesOn: modules?.deliveries === true,
  });
  const kinds = commissionKindsFor(form.roleKey);
  const seller = form.roleKey === 'CASHIER' || form.roleKey === 'SALES_STAFF';
  const branchConfig = useShopBranchConfig();
  const branches = branchConfig.data?.branches ?? [];
  // A wholesale business and a shop with one branch have nothing to choose.
  const chooseBranch = !isWholesaleVertical(businessType) && branches.length > 1;

  async function save() {
    const first = staffFormProblem(form);
    setProblem(first);
    if (first) return;
    setSaving(true);
    try {
      const body = JSON.stringify(staffBodyOf(form, member !== null));
      const answer = member
        ? await apiFetch<{ loginInvite?: LoginInvite | null; joinCode?: string | null }>(`/api/v1/staff/${encodeURIComponent(member.id)}`, { method: 'PATCH', body })
        : await apiFetch<{ loginInvite?: LoginInvite | null; joinCode?: string | null }>('/api/v1/staff', { method: 'POST', body });
      const warning = loginInviteMessage({ loginInvite: answer.loginInvite, joinCode: answer.joinCode ?? null });
      if (warning) toast({ title: 'Login invite', description: warning });
      await onSaved();
    } catch (error) {
      setProblem(error instanceof Error ? error.message : 'Could not save this profile');
      toast({ title: 'Could not save this profile', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }

  return (
    <Dialog open onOpenChange={(open) => (!open ? onClose() : undefined)}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>{member ? `Edit ${member.name}` : 'Add staff'}</DialogTitle>
          <DialogDescription>Contact details, role, how they are paid, and whether they earn commission on sales.</DialogDescription>
        </DialogHeader>
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="flex items-center gap-3 sm:col-span-2">
            {form.imageUrl ? (
              // eslint-disable-next-line @next/next/no-img-element
              <img src={form.imageUrl} alt="Staff photo" className="h-16 w-16 rounded-full object-cover" />
            ) : (
              <div className="h-16 w-16 rounded-full bg-muted" />
            )}
            <div className="grid gap-1">
              <label className="inline-flex h-8 cursor-pointer items-center rounded-md border px-3 text-sm">
                {form.imageUrl ? 'Change photo' : 'Upload photo'}
                <input
                  type="file"
                  accept="image/*"
                  className="sr-only"
                  onChange={async (e) => {
                    const file = e.target.files?.[0];
                    e.target.value = '';
                    if (!file) return;
                    try {
                      set('imageUrl', await squarePhotoDataUrl(file));
                    } catch {
                      setProblem('Could not process that image. Try a different photo.');
                    }
                  }}
                />
              </label>
              {form.imageUrl ? (
                <Button variant="ghost" size="sm" onClick={() => set('imageUrl', null)}>
                  Remove
                </Button>
              ) : null}
              <span className="text-xs text-muted-foreground">Shown on the staff ID badge. A square photo looks best.</span>
            </div>
          </div>
          <Field label="Name" id="staff-name">
            <Input id="staff-name" value={form.name} onChange={(e) => set('name', e.target.value)} />
          </Field>
          <Field label="Phone" id="staff-phone" hint="Optional">
            <Input id="staff-phone" inputMode="numeric" value={form.phone} onChange={(e) => set('phone', e.target.value)} />
          </Field>
          <Field label="Email" id="staff-email" hint="Required for app login">
            <Input id="staff-email" type="email" value={form.email} onChange={(e) => set('email', e.target.value)} />
          </Field>
          <Field label="Joining date" id="staff-joined">
            <Input id="staff-joined" type="date" value={form.joinedAt} onChange={(e) => set('joinedAt', e.target.value)} />
          </Field>
          {member?.joinCode ? <p className="text-sm sm:col-span-2">Join code: {formatStaffJoinCode(member.joinCode)}</p> : null}
          {member ? (
            <div className="grid gap-1 sm:col-span-2" data-testid="staff-attendance-barcode">
              <span className="text-sm font-medium">Attendance barcode</span>
              {member.attendanceBarcode ? (
                <StaffBarcodeImage code={member.attendanceBarcode} className="w-fit rounded border bg-white p-1" />
              ) : (
                <span className="text-xs text-muted-foreground">Not issued yet. Generate barcodes on the People tab.</span>
              )}
            </div>
          ) : null}
          <Field label="Designation" id="staff-role">
            <select id="staff-role" className={selectClass} value={form.roleKey} onChange={(e) => setForm((f) => withDesignation(f, e.target.value))}>
              {offered.map((key) => (
                <option key={key} value={key}>
                  {staffDesignationLabel(key)}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Role title" id="staff-title">
            <Input id="staff-title" placeholder="e.g. Floor Supervisor" value={form.roleTitle} onChange={(e) => set('roleTitle', e.target.value)} />
          </Field>
          {seller ? (
            <Field label="Cashier code" id="staff-cashier-code" hint="Shown on bills for this cashier. Leave blank to auto-assign when you save.">
              <Input id="staff-cashier-code" value={form.cashierCode} onChange={(e) => set('cashierCode', e.target.value.toUpperCase())} />
            </Field>
          ) : null}
          {form.roleKey === 'PACKER' ? (
            <Field label="Packer code" id="staff-packer-code" hint="Floor ID for warehouse packing traceability. Leave blank to auto-assign.">
              <Input id="staff-packer-code" value={form.packerCode} onChange={(e) => set('packerCode', e.target.value.toUpperCase())} />
            </Field>
          ) : null}
          {chooseBranch ? (
            <Field label="Branch" id="staff-branch">
              <select id="staff-branch" className={selectClass} value={form.branchId} onChange={(e) => set('branchId', e.target.value)}>
                <option value="">Default branch</option>
                {branches.map((b) => (
                  <option key={b.id} value={b.id}>
                    {b.name}
                    {b.isDefault ? ' (default)' : ''}
                  </option>
                ))}
              </select>
            </Field>
          ) : null}
          <Field label={form.wagePeriod === 'DAILY' ? 'Daily wage' : 'Monthly salary'} id="staff-wage">
            <div className="flex gap-2">
              <select aria-label="Wage kind" className={selectClass} value={form.wagePeriod} onChange={(e) => set('wagePeriod', e.target.value === 'DAILY' ? 'DAILY' : 'MONTHLY')}>
                <option value="MONTHLY">Monthly salary</option>
                <option value="DAILY">Daily wage</option>
              </select>
              <Input id="staff-wage" inputMode="decimal" placeholder={form.wagePeriod === 'DAILY' ? '600' : '20000'} value={form.wageRupees} onChange={(e) => set('wageRupees', e.target.value)} />
            </div>
          </Field>
          <Field label="Payment frequency" id="staff-frequency">
            <select id="staff-frequency" className={selectClass} value={form.paymentFrequency} onChange={(e) => set('paymentFrequency', e.target.value as StaffForm['paymentFrequency'])}>
              <option value="MONTHLY">Monthly</option>
              <option value="FORTNIGHTLY">Fortnightly</option>
              <option value="WEEKLY">Weekly</option>
              <option value="DAILY">Daily</option>
            </select>
          </Field>
          <Field label="Overtime per hour" id="staff-overtime">
            <Input id="staff-overtime" inputMode="decimal" value={form.overtimeRateRupees} onChange={(e) => set('overtimeRateRupees', e.target.value)} />
          </Field>
          <Field label={form.roleKey === 'PACKER' ? 'Packing incentive' : form.roleKey === 'DELIVERY_STAFF' ? 'Delivery incentive' : form.roleKey === 'ACCOUNTANT' || form.roleKey === 'INVENTORY_MANAGER' ? 'Pay & incentives' : 'Sales commission'} id="staff-commission">
            {kinds.length === 1 ? (
              <p className="text-sm text-muted-foreground">This designation is paid by salary only — no sales or packing commission on this form.</p>
            ) : (
              <select id="staff-commission" className={selectClass} value={form.commissionType} onChange={(e) => set('commissionType', e.target.value as StaffForm['commissionType'])}>
                {COMMISSION_KINDS.filter(([k]) => kinds.includes(k)).map(([k, label]) => (
                  <option key={k} value={k}>
                    {label}
                  </option>
                ))}
              </select>
            )}
          </Field>
          {form.commissionType === 'PERCENT' ? (
            <Field label="Commission %" id="staff-percent" hint="2% on ₹50,000 of eligible sales pays ₹1,000.">
              <Input id="staff-percent" inputMode="decimal" value={form.commissionPercent} onChange={(e) => set('commissionPercent', e.target.value)} />
            </Field>
          ) : null}
          {form.commissionType.startsWith('FIXED_') ? (
            <Field label={form.commissionType === 'FIXED_PER_SALE' ? 'per sale' : form.commissionType === 'FIXED_PER_ITEM' ? 'per item' : 'per month'} id="staff-amount">
              <Input id="staff-amount" inputMode="decimal" value={form.commissionAmountRupees} onChange={(e) => set('commissionAmountRupees', e.target.value)} />
            </Field>
          ) : null}
          {seller && form.commissionType !== 'NONE' ? (
            <p className="text-xs text-muted-foreground sm:col-span-2">
              Commission is calculated from the invoices this person billed, and reduced when goods are returned or exchanged. A fully returned sale earns nothing.
            </p>
          ) : null}
          {form.roleKey === 'PACKER' && form.commissionType === 'FIXED_PER_ITEM' ? (
            <p className="text-xs text-muted-foreground sm:col-span-2">Per-item packing incentives are tracked separately from invoice commission (payroll export).</p>
          ) : null}
          {form.email.trim() ? (
            <p className="text-xs text-muted-foreground sm:col-span-2">
              Saving sends a login invite. Permissions come from the {staffDesignationLabel(form.roleKey)} template — edit templates from Staff → Login access roles.
            </p>
          ) : null}
          <Field label="Status" id="staff-status">
            <select id="staff-status" className={selectClass} value={form.status} onChange={(e) => set('status', e.target.value === 'LEFT' ? 'LEFT' : 'ACTIVE')}>
              <option value="ACTIVE">Active</option>
              <option value="LEFT">Left</option>
            </select>
          </Field>
          <Field label="Notes" id="staff-notes">
            <Textarea id="staff-notes" value={form.notes} onChange={(e) => set('notes', e.target.value)} />
          </Field>
        </div>
        {member ? (
          <div className="grid gap-3" data-testid="staff-payment-settings">
            <p className="text-sm font-medium">Payment settings</p>
            <StaffUpiPanel staffId={member.id} canEdit={ownsShop} />
            <PaymentTerminalPanel canEdit={ownsShop} />
          </div>
        ) : null}
        {problem ? (
          <p role="alert" className="text-sm text-destructive">
            {problem}
          </p>
        ) : null}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function Field({ label, id, hint, children }: { label: string; id: string; hint?: string; children: React.ReactNode }) {
  return (
    <div className="grid gap-1">
      <Label htmlFor={id}>{label}</Label>
      {children}
      {hint ? <span className="text-xs text-muted-foreground">{hint}</span> : null}
    </div>
  );
}
