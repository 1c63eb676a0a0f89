'use client';

import { useRouter, useSearchParams } from 'next/navigation';
import { Suspense, useEffect, useState, type ReactNode } from 'react';
import {
  AuthLayoutClient,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  FieldHint,
  FormFeedback,
  GSTIN_HINT,
  Input,
  JoinOrganizationForm,
  Label,
  MAX_ORGANIZATIONS,
  PageLoader,
  Switch,
  apiFetch,
  clearOrgClientState,
  cn,
  formatCustomerNameInput,
  formatCustomerNameLive,
  formatGstinInput,
  getActiveOrganizationId,
  getBusinessTypeConfig,
  isShopVertical,
  logoutUser,
  navigateToBundledAppRoute,
  readOrganizationList,
  refreshWebSession,
  setActiveOrganizationId,
  useAuthStore,
  useFormFeedback,
  isNativeShell,
} from '@/foundation';
import { OrgModuleToggles } from './OrgModuleToggles';
import {
  DEFAULT_ONBOARDING_TIMEZONE,
  ONBOARDING_STEPS,
  ONBOARDING_TIMEZONES,
  SHOP_OFFERINGS,
  buildCreateOrganizationBody,
  businessTypeCard,
  canCreateOrganization,
  initialOnboardingForm,
  isOnboardingStepComplete,
  onboardingBusinessTypes,
  onboardingReviewLines,
  onboardingStepFromQuery,
  onboardingStepHref,
  onboardingStepLine,
  sectorLabel,
  shopOffering,
  toggleSector,
  validateOnboardingForCreate,
  validateOnboardingStep,
  type OnboardingForm,
  type OnboardingStep,
} from './onboardingModel';

export const SETUP_DASHBOARD_PATH = '/dashboard?setup=1';

type View = 'choice' | 'join' | 'create';

/** The new organisation becomes the active one and its dashboard opens as a new document. */
async function openCreatedOrganization(id: string): Promise<void> {
  if (getActiveOrganizationId() !== id) clearOrgClientState();
  setActiveOrganizationId(id);
  if (!isNativeShell()) await refreshWebSession().catch(() => undefined);
  await useAuthStore.getState().bootstrap();
  if (await navigateToBundledAppRoute('/dashboard', 'setup=1')) return;
  // A new document on purpose: the new organisation's frame starts from scratch.
  // eslint-disable-next-line @next/next/no-location-assign-relative-destination
  window.location.assign(SETUP_DASHBOARD_PATH);
}

function ChoiceCard({ selected, onClick, title, text }: { selected: boolean; onClick(): void; title: string; text: string }) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={onClick}
      className={cn(
        'rounded-lg border p-3 text-left transition-colors',
        selected ? 'border-primary bg-primary/5 ring-1 ring-primary' : 'hover:bg-accent',
      )}
    >
      <span className="block text-sm font-medium">{title}</span>
      <span className="mt-0.5 block text-xs text-muted-foreground">{text}</span>
    </button>
  );
}

function Field({ label, htmlFor, children, hint }: { label: string; htmlFor: string; children: ReactNode; hint?: string }) {
  return (
    <div className="space-y-1.5">
      <Label htmlFor={htmlFor}>{label}</Label>
      {children}
      {hint ? <FieldHint>{hint}</FieldHint> : null}
    </div>
  );
}

function StepFields({ step, form, update }: { step: OnboardingStep; form: OnboardingForm; update(change: Partial<OnboardingForm>): void }) {
  const shop = isShopVertical(form.businessType);
  if (step === 1) {
    return (
      <div className="space-y-4">
        <Field label="Organization name" htmlFor="org-name">
          <Input
            id="org-name"
            value={form.name}
            autoComplete="organization"
            onChange={(e) => update({ name: formatCustomerNameLive(e.target.value) })}
            onBlur={() => update({ name: formatCustomerNameInput(form.name) })}
          />
        </Field>
        <div className="space-y-2">
          <Label>I am a…</Label>
          <div className="grid gap-2 sm:grid-cols-3">
            {onboardingBusinessTypes.map((type) => {
              const card = businessTypeCard(type);
              return (
                <ChoiceCard
                  key={type}
                  selected={form.businessType === type}
                  title={card.label}
                  text={card.description}
                  onClick={() =>
                    update(
                      type === 'SHOPKEEPER'
                        ? { businessType: type, sectors: [shopOffering(form.offering).startsWith] }
                        : { businessType: type },
                    )
                  }
                />
              );
            })}
          </div>
          <p className="text-sm text-muted-foreground">{businessTypeCard(form.businessType).blurb}</p>
        </div>
      </div>
    );
  }
  if (step === 2) {
    const offering = shopOffering(form.offering);
    return (
      <div className="space-y-5">
        {form.businessType === 'SHOPKEEPER' ? (
          <div className="space-y-3">
            <Label>What do you sell?</Label>
            <div className="grid gap-2 sm:grid-cols-2">
              {SHOP_OFFERINGS.map((o) => (
                <ChoiceCard
                  key={o.id}
                  selected={form.offering === o.id}
                  title={o.label}
                  text={o.description}
                  onClick={() => update({ offering: o.id, sectors: [o.startsWith] })}
                />
              ))}
            </div>
            <div className="flex flex-wrap gap-2" aria-label="Sectors">
              {offering.offers.map((sector) => {
                const on = form.sectors.includes(sector);
                return (
                  <Button
                    key={sector}
                    type="button"
                    size="sm"
                    variant={on ? 'default' : 'outline'}
                    aria-pressed={on}
                    onClick={() => update({ sectors: toggleSector(form.sectors, sector) })}
                  >
                    {sectorLabel(sector)}
                  </Button>
                );
              })}
            </div>
            {form.sectors.includes('OTHER') ? (
              <Field label="Custom business type" htmlFor="custom-type">
                <Input id="custom-type" value={form.customBusinessType} maxLength={120} onChange={(e) => update({ customBusinessType: e.target.value })} />
              </Field>
            ) : null}
          </div>
        ) : (
          <p className="text-sm text-muted-foreground">
            {`Your ${getBusinessTypeConfig(form.businessType).label} workspace uses sensible defaults. Confirm GST status below, then continue to choose features.`}
          </p>
        )}
        <div className="space-y-2">
          <Label>Are you GST registered?</Label>
          <p className="text-xs text-muted-foreground">
            If you have a GSTIN (including just registered), enter it now. If not registered yet, you can skip GST for now and add it later in invoice settings.
          </p>
          <div className="grid gap-2 sm:grid-cols-2">
            <ChoiceCard selected={form.gst === 'yes'} title="Yes — I have a GSTIN" text="Required for GST invoices, returns, and books autopilot." onClick={() => update({ gst: 'yes' })} />
            <ChoiceCard selected={form.gst === 'no'} title="No — not registered yet" text="You can add GST later when you receive your number." onClick={() => update({ gst: 'no', gstin: '' })} />
          </div>
          {form.gst === 'yes' ? (
            <Field label="GSTIN" htmlFor="gstin" hint={GSTIN_HINT}>
              <Input id="gstin" value={form.gstin} maxLength={15} onChange={(e) => update({ gstin: formatGstinInput(e.target.value) })} />
            </Field>
          ) : null}
        </div>
      </div>
    );
  }
  if (step === 3) {
    return (
      <div className="space-y-4">
        {shop ? (
          <div className="flex items-center justify-between gap-3 rounded-lg border px-3 py-2.5">
            <label htmlFor="allow-staff">
              <span className="block text-sm font-medium">Allow staff?</span>
              <span className="block text-xs text-muted-foreground">Optional attendance and payroll tracking.</span>
            </label>
            <Switch id="allow-staff" checked={form.enableStaff} onCheckedChange={(on) => update({ enableStaff: on })} />
          </div>
        ) : null}
        <OrgModuleToggles
          businessType={form.businessType}
          primaryShopSector={form.businessType === 'SHOPKEEPER' ? (form.sectors[0] ?? null) : null}
          moduleToggles={form.moduleToggles}
          enableStaff={form.enableStaff}
          onToggle={(key, on) => update({ moduleToggles: { ...form.moduleToggles, [key]: on } })}
        />
      </div>
    );
  }
  if (step === 4) {
    return (
      <div className="space-y-4">
        <Field label="Timezone" htmlFor="timezone" hint="Pick the city closest to you so dates and attendance match local time.">
          <select
            id="timezone"
            className="h-9 w-full rounded-md border bg-background px-3 text-sm"
            value={form.timezone || DEFAULT_ONBOARDING_TIMEZONE}
            onChange={(e) => update({ timezone: e.target.value })}
          >
            <option value="" disabled>
              Select your timezone
            </option>
            {ONBOARDING_TIMEZONES.map((tz) => (
              <option key={tz.value} value={tz.value}>
                {tz.label}
              </option>
            ))}
          </select>
        </Field>
        {shop ? (
          <Field label="Brand name (optional)" htmlFor="brand-name">
            <Input id="brand-name" placeholder="Shown on invoices" value={form.brandName} onChange={(e) => update({ brandName: e.target.value })} />
          </Field>
        ) : (
          <Field label="Default completion days" htmlFor="completion-days">
            <Input id="completion-days" type="number" min={1} value={form.defaultCompletionDays} onChange={(e) => update({ defaultCompletionDays: e.target.value })} />
          </Field>
        )}
      </div>
    );
  }
  return (
    <dl className="space-y-2 text-sm" data-testid="onboarding-review">
      {onboardingReviewLines(form).map((line) => (
        <div key={line.label} className="flex gap-2">
          <dt className="w-24 shrink-0 text-muted-foreground">{line.label}</dt>
          <dd className="min-w-0 break-words font-medium">{line.value}</dd>
        </div>
      ))}
    </dl>
  );
}

function CreateView({ isNew, orgCount }: { isNew: boolean; orgCount: number }) {
  const router = useRouter();
  const params = useSearchParams();
  const step = onboardingStepFromQuery(params.get('step'));
  const [form, setForm] = useState<OnboardingForm>(initialOnboardingForm);
  const [creating, setCreating] = useState(false);
  const feedback = useFormFeedback();
  const update = (change: Partial<OnboardingForm>) => setForm((f) => ({ ...f, ...change }));
  const go = (next: OnboardingStep) => {
    feedback.clear();
    router.push(onboardingStepHref(next, isNew));
  };

  const next = () => {
    const message = validateOnboardingStep(form, step);
    if (message) return feedback.showWarning(message);
    go((step + 1) as OnboardingStep);
  };

  const create = async () => {
    const failed = validateOnboardingForCreate(form);
    if (failed) return feedback.showWarning(failed.message);
    setCreating(true);
    feedback.clear();
    try {
      const created = await apiFetch<{ id: string }>('/api/v1/organizations', {
        method: 'POST',
        body: JSON.stringify(buildCreateOrganizationBody(form)),
      });
      await openCreatedOrganization(created.id);
    } catch (error) {
      feedback.applyError(error, 'Failed to create organization');
      setCreating(false);
    }
  };

  return (
    <Card className="w-full">
      <CardHeader className="space-y-3">
        <div className="flex gap-1.5" aria-hidden>
          {ONBOARDING_STEPS.map((name, i) => (
            <span key={name} className={cn('h-1.5 flex-1 rounded-full', i < step ? 'bg-primary' : 'bg-muted')} />
          ))}
        </div>
        <h1 className="text-2xl font-semibold tracking-tight">{isNew ? 'Create Organization' : 'Welcome to Kalvendrix'}</h1>
        <CardDescription>{onboardingStepLine(step, isNew, orgCount, MAX_ORGANIZATIONS)}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-5">
        <StepFields step={step} form={form} update={update} />
        <FormFeedback warning={feedback.warning} error={feedback.error} />
        <div className="flex items-center gap-2">
          {step > 1 ? (
            <Button type="button" variant="outline" onClick={() => go((step - 1) as OnboardingStep)}>
              Back
            </Button>
          ) : null}
          <div className="flex-1" />
          {step < 5 ? (
            <Button type="button" disabled={!isOnboardingStepComplete(form, step)} onClick={next}>
              Continue
            </Button>
          ) : (
            <Button type="button" disabled={creating || !canCreateOrganization(form)} onClick={() => void create()}>
              {creating ? 'Creating...' : 'Create organization'}
            </Button>
          )}
        </div>
        <div className="text-center">
          <button type="button" className="text-sm text-muted-foreground underline-offset-4 hover:underline" onClick={() => void logoutUser()}>
            Log out
          </button>
        </div>
      </CardContent>
    </Card>
  );
}

function OnboardingViews() {
  const router = useRouter();
  const params = useSearchParams();
  const isNew = params.get('new') === '1';
  const initialized = useAuthStore((s) => s.initialized);
  const status = useAuthStore((s) => s.status);
  const [orgCount, setOrgCount] = useState<number | null>(null);
  const [chosen, setChosen] = useState<View | null>(null);

  useEffect(() => {
    if (!initialized) void useAuthStore.getState().bootstrap();
  }, [initialized]);

  useEffect(() => {
    if (!initialized) return;
    let live = true;
    apiFetch<unknown>('/api/v1/organizations/list')
      .then((answer) => live && setOrgCount(readOrganizationList(answer).organizations.length))
      .catch(() => live && setOrgCount(0));
    return () => {
      live = false;
    };
  }, [initialized]);

  useEffect(() => {
    if (orgCount !== null && orgCount > 0 && !isNew && status === 'authenticated') router.replace('/dashboard');
  }, [orgCount, isNew, status, router]);

  if (!initialized || orgCount === null) return <PageLoader label="Loading..." />;
  const view: View = isNew || orgCount > 0 ? 'create' : (chosen ?? 'choice');

  if (view === 'create') return <CreateView isNew={isNew} orgCount={orgCount} />;
  if (view === 'join') {
    return (
      <Card className="w-full">
        <CardHeader>
          <h1 className="text-2xl font-semibold tracking-tight">Join your workplace</h1>
          <CardDescription>Use the join code or link from your staff email. Sign in with the same email your manager added in Staff.</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <JoinOrganizationForm onCreateOrg={() => setChosen('create')} />
          <Button type="button" variant="outline" className="w-full" onClick={() => setChosen('choice')}>
            Back
          </Button>
        </CardContent>
      </Card>
    );
  }
  return (
    <Card className="w-full">
      <CardHeader>
        <h1 className="text-2xl font-semibold tracking-tight">Welcome to Kalvendrix</h1>
        <CardDescription>Join the shop you work at, or create a new business if you&apos;re the owner.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-2">
        <Button type="button" className="w-full" onClick={() => setChosen('join')}>
          Join with invitation
        </Button>
        <Button type="button" variant="outline" className="w-full" onClick={() => setChosen('create')}>
          Create a new organization
        </Button>
        <Button type="button" variant="ghost" className="w-full" onClick={() => void logoutUser()}>
          Sign out
        </Button>
      </CardContent>
    </Card>
  );
}

/** "/onboarding": join the shop that employs you, or create an organisation in five steps. */
export function OnboardingPage() {
  return (
    <AuthLayoutClient>
      <Suspense fallback={<PageLoader label="Loading..." />}>
        <OnboardingViews />
      </Suspense>
    </AuthLayoutClient>
  );
}
