'use client';

import { useState, type FormEvent } from 'react';
import {
  BundledShellLink,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  FieldHint,
  FormFeedback,
  Input,
  Label,
  PageLoader,
  apiFetch,
  apiFetchBlob,
  formatCustomerNameInput,
  formatCustomerNameLive,
  formatPhoneInput,
  getBusinessTypeConfig,
  isModuleEnabled,
  isNativeShell,
  isShopVertical,
  logoutUser,
  saveNativeTokens,
  useAuthStore,
  useFormFeedback,
  useRegisterUnsavedForm,
  useToast,
  validatePersonName,
  webSessionSignIn,
} from '@/foundation';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { sectorLabel } from '../onboarding/onboardingModel';
import { SettingsPageHeader, SettingsSection, settingsCardClass } from './SettingsBlocks';

export const PROFILE_TEXTS = {
  refreshFailed: 'Password changed but this device could not refresh its session. Sign in again.',
  passwordUpdated: 'Password updated. Other devices have been signed out.',
} as const;

/** The export's file name for a day (UTC). */
export function dataExportFileName(now: Date): string {
  return `dravelle-data-export-${now.toISOString().slice(0, 10)}.zip`;
}

/** The first failing password check, or null. */
export function validatePasswordChange(current: string, next: string, confirm: string): string | null {
  if (current === '') return 'Enter your current password';
  if (next.length < 8) return 'New password must be at least 8 characters';
  if (next !== confirm) return 'New passwords do not match';
  return null;
}

function DetailsCard() {
  const user = useAuthStore((s) => s.user);
  const updateUser = useAuthStore((s) => s.updateUser);
  const { toast } = useToast();
  const feedback = useFormFeedback();
  const [name, setName] = useState(user?.name ?? '');
  const [phone, setPhone] = useState(user?.phone ?? '');
  const [saving, setSaving] = useState(false);
  const dirty = name !== (user?.name ?? '') || phone !== (user?.phone ?? '');

  const save = async (): Promise<boolean> => {
    const problem = validatePersonName(name);
    if (problem) {
      feedback.showWarning(problem);
      return false;
    }
    setSaving(true);
    try {
      const answer = await apiFetch<{ name: string | null; phone: string | null }>('/api/v1/auth/me', {
        method: 'PATCH',
        body: JSON.stringify({ name: name.trim(), phone: phone.trim() === '' ? null : phone.trim() }),
      });
      updateUser({ name: answer.name, phone: answer.phone });
      setName(answer.name ?? '');
      setPhone(answer.phone ?? '');
      feedback.clear();
      toast({ title: 'Profile updated' });
      return true;
    } catch (error) {
      feedback.applyError(error, 'Could not update profile');
      return false;
    } finally {
      setSaving(false);
    }
  };

  useRegisterUnsavedForm({
    isDirty: dirty,
    message: 'Profile changes are not saved yet.',
    save,
    discard: () => {
      setName(user?.name ?? '');
      setPhone(user?.phone ?? '');
    },
  });

  return (
    <Card className={settingsCardClass}>
      <CardHeader className="p-0 pb-3">
        <CardTitle className="text-base">Your details</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 p-0">
        <div className="space-y-1.5">
          <Label htmlFor="profile-name">Name</Label>
          <Input id="profile-name" value={name} onChange={(e) => setName(formatCustomerNameLive(e.target.value))} onBlur={() => setName(formatCustomerNameInput(name))} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="profile-email">Email</Label>
          <Input id="profile-email" value={user?.email ?? ''} readOnly disabled />
          <FieldHint>Email cannot be changed here.</FieldHint>
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="profile-phone">Phone</Label>
          <Input id="profile-phone" placeholder="Optional" value={phone} onChange={(e) => setPhone(formatPhoneInput(e.target.value))} />
        </div>
        <FormFeedback warning={feedback.warning} error={feedback.error} />
        <Button type="button" disabled={saving} onClick={() => void save()}>
          {saving ? 'Saving...' : 'Save profile'}
        </Button>
      </CardContent>
    </Card>
  );
}

function PasswordCard() {
  const email = useAuthStore((s) => s.user?.email ?? null);
  const { toast } = useToast();
  const feedback = useFormFeedback();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const problem = validatePasswordChange(current, next, confirm);
    if (problem) return feedback.showWarning(problem);
    setBusy(true);
    try {
      const answer = await apiFetch<{ tokens?: Record<string, unknown>; message?: string }>('/api/v1/auth/change-password', {
        method: 'POST',
        body: JSON.stringify({ currentPassword: current, newPassword: next }),
      });
      // The password is changed either way; a device that cannot keep its new session must say so.
      let refreshed = true;
      if (answer.tokens && isNativeShell()) {
        refreshed = await saveNativeTokens(answer.tokens).then(() => true, () => false);
      } else if (!isNativeShell() && email) {
        refreshed = (await webSessionSignIn({ email, password: next })).ok;
      }
      setCurrent('');
      setNext('');
      setConfirm('');
      if (!refreshed) {
        feedback.showError(PROFILE_TEXTS.refreshFailed);
        return;
      }
      feedback.clear();
      toast({ title: answer.message || PROFILE_TEXTS.passwordUpdated });
    } catch (error) {
      feedback.applyError(error, 'Could not change password');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card className={settingsCardClass}>
      <CardHeader className="p-0 pb-3">
        <CardTitle className="text-base">Password</CardTitle>
      </CardHeader>
      <CardContent className="p-0">
        <form className="space-y-3" autoComplete="off" onSubmit={(e) => void submit(e)}>
          {/* Decoys: browsers fill these instead of the real fields. */}
          <input type="text" name="username" autoComplete="username" className="hidden" tabIndex={-1} aria-hidden readOnly />
          <input type="password" name="password" autoComplete="current-password" className="hidden" tabIndex={-1} aria-hidden readOnly />
          <div className="space-y-1.5">
            <Label htmlFor="pw-current">Current password</Label>
            <Input id="pw-current" type="password" autoComplete="off" value={current} onChange={(e) => setCurrent(e.target.value)} />
          </div>
          <div className="space-y-1.5">
            <Label htmlFor="pw-new">New password</Label>
            <Input id="pw-new" type="password" autoComplete="new-password" value={next} onChange={(e) => setNext(e.target.value)} />
          </div>
          <div className="space-y-1.5">
            <Label htmlFor="pw-confirm">Confirm new password</Label>
            <Input id="pw-confirm" type="password" autoComplete="new-password" value={confirm} onChange={(e) => setConfirm(e.target.value)} />
          </div>
          <FormFeedback warning={feedback.warning} error={feedback.error} />
          <Button type="submit" disabled={busy}>
            {busy ? 'Updating...' : 'Update password'}
          </Button>
        </form>
      </CardContent>
    </Card>
  );
}

function WorkspaceSection() {
  const s = useAuthStore((state) => state);
  const type = s.activeBusinessType;
  const typeLine =
    getBusinessTypeConfig(type).label + (isShopVertical(type) && s.activeShopSector ? ` · ${sectorLabel(s.activeShopSector)}` : '');
  return (
    <SettingsSection title="Active workspace" description="The business you are working in now. Change business settings from the left menu under Organization.">
      <div className={settingsCardClass}>
        <p className="font-semibold">{s.activeOrganizationName || '—'}</p>
        <p className="text-sm text-muted-foreground">{typeLine}</p>
        <p className="mt-1 text-sm">Your role: {(s.role ?? '').replace('_', ' ')}</p>
        <div className="mt-3 flex flex-wrap gap-2">
          {s.role === 'OWNER' ? (
            <Button asChild variant="outline" size="sm">
              <BundledShellLink href="/settings/organization">Business settings</BundledShellLink>
            </Button>
          ) : null}
          {s.isPlatformAdmin ? (
            <Button asChild variant="outline" size="sm">
              <BundledShellLink href="/ops">Ops dashboard</BundledShellLink>
            </Button>
          ) : null}
          {isModuleEnabled(s.enabledModules, 'staff') ? (
            <Button asChild variant="outline" size="sm">
              <BundledShellLink href="/staff">Staff</BundledShellLink>
            </Button>
          ) : null}
        </div>
      </div>
    </SettingsSection>
  );
}

function DataSection() {
  const role = useAuthStore((s) => s.role);
  const accountName = useAuthStore((s) => s.user?.name ?? '');
  const { toast } = useToast();
  const feedback = useFormFeedback();
  const [exporting, setExporting] = useState(false);
  const [warning, setWarning] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [typed, setTyped] = useState('');
  const [deleting, setDeleting] = useState(false);
  const matches = typed.trim() !== '' && typed.trim() === accountName.trim();

  const exportData = async () => {
    setExporting(true);
    try {
      const blob = await apiFetchBlob('/api/v1/user/data-export', { method: 'POST' });
      downloadBlob(blob, dataExportFileName(new Date()));
      toast({ title: 'Data export downloaded' });
    } catch (error) {
      feedback.applyError(error, 'Could not export data');
    } finally {
      setExporting(false);
    }
  };

  const deleteAccount = async () => {
    if (!matches) return feedback.showWarning('Type your full account name exactly to confirm.');
    setDeleting(true);
    try {
      await apiFetch('/api/v1/user/delete-account', { method: 'POST', body: JSON.stringify({ confirmName: typed.trim() }) });
      setDialog(false);
      await logoutUser();
    } catch (error) {
      feedback.applyError(error, 'Could not delete account');
    } finally {
      setDeleting(false);
    }
  };

  return (
    <SettingsSection title="Data & privacy" description="Export a copy of your business data or permanently remove your login.">
      <div className={`${settingsCardClass} space-y-3`}>
        <p className="text-sm text-muted-foreground">
          The export ZIP includes inventory, sales, purchases, customers, and books (when enabled) for your active organization.
        </p>
        {role === 'OWNER' ? (
          <Button type="button" variant="outline" disabled={exporting} onClick={() => void exportData()}>
            {exporting ? 'Preparing ZIP…' : 'Download my data'}
          </Button>
        ) : (
          <p className="text-sm">Only the organization owner can download the full business export. Ask your owner or switch to an org you own.</p>
        )}
        {warning ? (
          <div className="space-y-2 rounded-lg border border-destructive/40 bg-destructive/5 p-3">
            <p className="text-sm">
              Permanently removes your login and memberships. You must type your full account name to confirm. If you are the sole owner of a business with other staff, transfer ownership first.
            </p>
            <div className="flex gap-2">
              <Button type="button" variant="outline" size="sm" onClick={() => setWarning(false)}>
                Go back
              </Button>
              <Button type="button" variant="destructive" size="sm" onClick={() => setDialog(true)}>
                Delete my account
              </Button>
            </div>
          </div>
        ) : (
          <Button type="button" variant="ghost" size="sm" className="text-destructive" onClick={() => setWarning(true)}>
            Delete…
          </Button>
        )}
        <FormFeedback warning={feedback.warning} error={feedback.error} />
      </div>
      <Dialog open={dialog} onOpenChange={setDialog}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Permanently delete your account</DialogTitle>
            <DialogDescription>
              This removes your login, memberships, and any organization where you are the only member. If you are the sole owner of a business with other staff, transfer ownership first. Type your account name to confirm.
            </DialogDescription>
          </DialogHeader>
          <Input aria-label="Account name" placeholder={accountName || 'Your full name'} value={typed} onChange={(e) => setTyped(e.target.value)} />
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => setDialog(false)}>
              Cancel
            </Button>
            <Button type="button" variant="destructive" disabled={!matches || deleting} onClick={() => void deleteAccount()}>
              {deleting ? 'Deleting…' : 'Delete forever'}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </SettingsSection>
  );
}

/** "/settings/profile": the person's own details, password, workspace, data and session. */
export function ProfilePage() {
  const initialized = useAuthStore((s) => s.initialized);
  const status = useAuthStore((s) => s.status);
  const userId = useAuthStore((s) => s.user?.id ?? null);
  if (!initialized || status === 'loading') return <PageLoader label="Loading profile..." />;
  return (
    <div className="space-y-6">
      <SettingsPageHeader title="Profile" description="Your login, password, and account actions on this device." />
      <SettingsSection title="Personal details" description="Name and phone are shared with your organization; email is fixed to your login.">
        <div className="grid gap-4 lg:grid-cols-2">
          <DetailsCard key={userId ?? 'none'} />
          <PasswordCard />
        </div>
      </SettingsSection>
      <WorkspaceSection />
      <DataSection />
      <SettingsSection title="Session">
        <div className={`${settingsCardClass} flex flex-wrap items-center justify-between gap-3`}>
          <div>
            <p className="text-sm font-semibold">Sign out</p>
            <p className="text-sm text-muted-foreground">Log out of Kalvendrix on this device.</p>
          </div>
          <Button type="button" variant="outline" onClick={() => void logoutUser()}>
            Logout
          </Button>
        </div>
      </SettingsSection>
    </div>
  );
}
