'use client';

/**
 * One customer organisation in the operator console. Every action is one PATCH with one field;
 * while it runs every action control is off, and the detail is read again afterwards.
 */
import { useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import {
  Badge,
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
  FormFeedback,
  Input,
  Label,
  PageLoader,
  Switch,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  BundledShellLink,
  apiFetch,
  mergeModuleTogglesWithTradeDefaults,
  resolveEnabledModules,
  useNativeRouteParam,
  useOpsGuardedNavigate,
  useOpsUnsavedChanges,
} from '@/foundation';
import { getShopSectorConfig } from '@/inventory/sectors';
import { OrgModuleToggles } from '../onboarding/OrgModuleToggles';
import { OpsDataTable, type OpsColumn } from './OpsDataTable';
import {
  COPIED_FOR_MS,
  OPS_PATHS,
  USER_CODE_VISIBLE_MS,
  copyText,
  failureText,
  formatDate,
  readableCode,
  sanitizeBranchCodeInput,
  sanitizeUserCodeInput,
  userStatusVariant,
} from './opsModel';
import { WhatsAppCard } from './WhatsAppCard';

interface OpsMember {
  id: string;
  role: string;
  status: string;
  joinedAt: string | null;
  user: { name: string; email: string; phone: string | null };
}

export interface OpsOrganizationDetail {
  org: {
    id: string;
    name: string;
    slug: string;
    businessType: string;
    shopSector: string | null;
    settings: unknown;
    enableStaff: boolean;
    createdAt: string;
    lastActiveAt: string | null;
    scheduledDeletionAt: string | null;
    onboardingCompleteAt: string | null;
    memberCount: number;
    staffCount: number;
    adminCount: number;
    members: OpsMember[];
    organizationUserCodeIsSet: boolean;
    organizationUserCodeOpsRevealed: boolean;
    retailDevModeOffered: boolean;
    fargoCardPrintEnabled: boolean;
    serviceStatus: 'ACTIVE' | 'SUSPENDED';
  };
  multiStore?: {
    settings: { enabled: boolean; customerScope: 'SHARED' | 'ISOLATED' };
    branches: { id: string; name: string; code: string; isDefault: boolean }[];
  };
  organizationUserCodeOnce?: string;
}

type Act = (body: Record<string, unknown>, failure?: string, reload?: boolean) => Promise<OpsOrganizationDetail | null>;

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-wrap gap-2 py-1 text-sm">
      <dt className="w-40 shrink-0 text-muted-foreground">{label}</dt>
      <dd className="min-w-0 flex-1 break-all">{children}</dd>
    </div>
  );
}

/** The revealed code, held here only and for ten seconds; a new code starts the ten seconds again. */
function useVisibleCode(): [string | null, (code: string) => void] {
  const [shown, setShown] = useState<{ code: string; n: number } | null>(null);
  useEffect(() => {
    if (!shown) return undefined;
    const timer = setTimeout(() => setShown(null), USER_CODE_VISIBLE_MS);
    return () => clearTimeout(timer);
  }, [shown]);
  const show = useCallback((code: string) => setShown((previous) => ({ code, n: (previous?.n ?? 0) + 1 })), []);
  return [shown?.code ?? null, show];
}

export function UserCodeCard({ detail, busy, act }: { detail: OpsOrganizationDetail; busy: boolean; act: Act }) {
  const [code, show] = useVisibleCode();
  const [newCode, setNewCode] = useState('');
  const [message, setMessage] = useState<string | null>(null);
  const [copied, setCopied] = useState<string | null>(null);
  const [changeOpen, setChangeOpen] = useState(false);
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [changeError, setChangeError] = useState<string | null>(null);
  const { organizationUserCodeIsSet: isSet, organizationUserCodeOpsRevealed: revealed } = detail.org;

  const run = async (body: Record<string, unknown>, failure: string) => {
    setMessage(null);
    const answer = await act(body, failure);
    if (answer?.organizationUserCodeOnce) show(answer.organizationUserCodeOnce);
    return answer;
  };
  const change = async () => {
    if (current.trim() === '' || next.trim() === '') {
      setChangeError('Enter both the current code and the new code');
      return;
    }
    setChangeError(null);
    try {
      const answer = await apiFetch<OpsOrganizationDetail>(OPS_PATHS.organization(detail.org.id), {
        method: 'PATCH',
        body: JSON.stringify({ changeOrganizationUserCode: { currentCode: current, newCode: next } }),
      });
      if (answer?.organizationUserCodeOnce) show(answer.organizationUserCodeOnce);
      setChangeOpen(false);
      setCurrent('');
      setNext('');
      await act({}, '');
    } catch (error) {
      setChangeError(failureText(error, 'Current code does not match'));
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Organization user code</CardTitle>
        <p className="text-sm text-muted-foreground">
          Each organization gets a secret code when created. Only platform admins can see it once (Reveal or Reset). Share it with the
          customer verbally — it unlocks DEV Mode for retail invoices.
        </p>
      </CardHeader>
      <CardContent className="space-y-3">
        {isSet ? (
          <div className="text-sm">
            <p className="font-medium">Code is set</p>
            <p className="text-muted-foreground">
              {revealed ? 'Already revealed once — reset to issue a new code.' : 'Not revealed to ops yet — use Reveal to copy it once.'}
            </p>
          </div>
        ) : (
          <div className="text-sm">
            <p className="font-medium">No code yet</p>
            <p className="text-muted-foreground">New orgs get a code automatically. Legacy orgs can generate one here.</p>
          </div>
        )}
        {code ? (
          <div className="space-y-2 rounded-md border border-amber-300 bg-amber-50 p-3 text-amber-950" data-testid="user-code-box">
            <p className="text-xs font-medium">Visible for 10 seconds — copy now</p>
            <p className="font-mono text-lg tracking-widest" data-testid="user-code">
              {code}
            </p>
            <Button
              type="button"
              size="sm"
              variant="outline"
              onClick={async () => setCopied((await copyText(code)) ? 'Code copied to clipboard.' : null)}
            >
              Copy code
            </Button>
            <p role="status" className="text-xs">
              {copied ?? 'Copy this code within 10 seconds — it will disappear from this screen.'}
            </p>
          </div>
        ) : null}
        <div className="flex flex-wrap gap-2">
          {isSet ? (
            <>
              {!revealed ? (
                <Button type="button" disabled={busy} onClick={() => void run({ revealOrganizationUserCode: true }, 'Could not reveal code')}>
                  Reveal code (once)
                </Button>
              ) : null}
              <Button type="button" variant="outline" disabled={busy} onClick={() => setChangeOpen(true)}>
                Change code
              </Button>
              <Button type="button" variant="outline" disabled={busy} onClick={() => void run({ resetOrganizationUserCode: true }, 'Could not reset code')}>
                Reset random
              </Button>
            </>
          ) : (
            <>
              <Input
                className="max-w-[14rem]"
                placeholder="New code"
                aria-label="New code"
                value={newCode}
                onChange={(event) => setNewCode(sanitizeUserCodeInput(event.target.value))}
              />
              <Button type="button" variant="outline" disabled={busy} onClick={() => void run({ generateOrganizationUserCode: true }, 'Could not generate code')}>
                Generate random
              </Button>
              <Button
                type="button"
                disabled={busy}
                onClick={() => {
                  if (newCode === '') setMessage('Enter a new code first');
                  else void run({ generateOrganizationUserCode: true, organizationUserCodeCustom: newCode }, 'Could not generate code');
                }}
              >
                Save code
              </Button>
            </>
          )}
        </div>
        <FormFeedback error={message} />
        <Dialog open={changeOpen} onOpenChange={setChangeOpen}>
          <DialogContent>
            <DialogHeader>
              <DialogTitle>Change organization code</DialogTitle>
              <DialogDescription>{detail.org.name}</DialogDescription>
            </DialogHeader>
            <form
              className="space-y-3"
              onSubmit={(event) => {
                event.preventDefault();
                void change();
              }}
            >
              <div className="space-y-1">
                <Label htmlFor="current-code">Current code</Label>
                <Input id="current-code" value={current} onChange={(event) => setCurrent(sanitizeUserCodeInput(event.target.value))} />
              </div>
              <div className="space-y-1">
                <Label htmlFor="next-code">New code</Label>
                <Input id="next-code" value={next} onChange={(event) => setNext(sanitizeUserCodeInput(event.target.value))} />
              </div>
              <FormFeedback error={changeError} />
              <DialogFooter>
                <Button type="submit">Change code</Button>
              </DialogFooter>
            </form>
          </DialogContent>
        </Dialog>
      </CardContent>
    </Card>
  );
}

function AccessCard({ detail, busy, act }: { detail: OpsOrganizationDetail; busy: boolean; act: Act }) {
  const navigate = useOpsGuardedNavigate();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const suspended = detail.org.serviceStatus === 'SUSPENDED';
  const name = detail.org.name.trim();
  return (
    <Card>
      <CardHeader>
        <CardTitle>Access control</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4 text-sm">
        {suspended ? (
          <Button type="button" disabled={busy} onClick={() => void act({ reactivate: true })}>
            Reactivate
          </Button>
        ) : (
          <Button type="button" variant="outline" disabled={busy} onClick={() => void act({ suspend: true })}>
            Suspend organization
          </Button>
        )}
        <div className="space-y-2 rounded-md border border-destructive/40 p-3">
          <p className="font-medium">Permanent deletion</p>
          <p className="text-muted-foreground">
            {`Hard-deletes this organization from the database and removes cloud files under org/${detail.org.id}/. This cannot be undone. User accounts stay if they belong to other organizations.`}
          </p>
          <Button type="button" variant="destructive" disabled={busy} onClick={() => setOpen(true)}>
            Delete organization permanently…
          </Button>
        </div>
        <Dialog open={open} onOpenChange={setOpen}>
          <DialogContent>
            <DialogHeader>
              <DialogTitle>Permanently delete organization</DialogTitle>
              <DialogDescription>{`Type ${detail.org.name} to confirm. All bills, inventory, members, and backups for this tenant will be erased.`}</DialogDescription>
            </DialogHeader>
            <Input aria-label="Organization name" value={typed} onChange={(event) => setTyped(event.target.value)} />
            <DialogFooter>
              <Button type="button" variant="outline" onClick={() => setOpen(false)}>
                Cancel
              </Button>
              <Button
                type="button"
                variant="destructive"
                disabled={busy || typed.trim() !== name}
                onClick={async () => {
                  const answer = await act({ hardDelete: { confirmName: typed.trim() } }, 'Save failed', false);
                  if (answer) navigate('/ops/customers');
                }}
              >
                Delete forever
              </Button>
            </DialogFooter>
          </DialogContent>
        </Dialog>
      </CardContent>
    </Card>
  );
}

function MultiStoreCard({ detail, busy, act }: { detail: OpsOrganizationDetail; busy: boolean; act: Act }) {
  const [name, setName] = useState('');
  const [code, setCode] = useState('');
  const multi = detail.multiStore;
  if (!multi) return null;
  const on = multi.settings.enabled;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Multi-store branches</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <label className="flex items-center gap-3">
          <Switch checked={on} disabled={busy} onCheckedChange={(value: boolean) => void act({ multiStore: { enabled: value } })} />
          <span>
            <span className="font-medium">Enable multi-store</span>
            <span className="block text-xs text-muted-foreground">Shows branch switcher when more than one branch exists.</span>
          </span>
        </label>
        <fieldset className="space-y-1" disabled={!on || busy}>
          <legend className="font-medium">Customer ledger</legend>
          {(
            [
              ['SHARED', 'Shared customers', 'One list across branches'],
              ['ISOLATED', 'Isolated per branch', 'Separate udhaar per branch'],
            ] as const
          ).map(([scope, title, hint]) => (
            <label key={scope} className="flex items-start gap-2">
              <input
                type="radio"
                name="customer-scope"
                checked={multi.settings.customerScope === scope}
                onChange={() => void act({ multiStore: { customerScope: scope } })}
              />
              <span>
                {title}
                <span className="block text-xs text-muted-foreground">{hint}</span>
              </span>
            </label>
          ))}
        </fieldset>
        <div>
          <p className="font-medium">Branches</p>
          <ul className="mt-1 space-y-1">
            {multi.branches.map((branch) => (
              <li key={branch.id} className="flex gap-2">
                <span>
                  {branch.name}
                  {branch.isDefault ? ' (default)' : ''}
                </span>
                <span className="text-muted-foreground">{branch.code}</span>
              </li>
            ))}
          </ul>
        </div>
        <div className="flex flex-wrap items-end gap-2">
          <div className="space-y-1">
            <Label htmlFor="branch-name">Branch name</Label>
            <Input id="branch-name" value={name} onChange={(event) => setName(event.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="branch-code">Code</Label>
            <Input id="branch-code" className="w-28" value={code} maxLength={6} onChange={(event) => setCode(sanitizeBranchCodeInput(event.target.value))} />
          </div>
          <Button
            type="button"
            disabled={busy || !on || name.trim() === ''}
            onClick={async () => {
              await act({ createBranch: { name: name.trim(), ...(code ? { code } : {}) } });
              setName('');
              setCode('');
            }}
          >
            Add branch
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}

function ModulesCard({ detail, busy, act }: { detail: OpsOrganizationDetail; busy: boolean; act: Act }) {
  const { org } = detail;
  const saved = resolveEnabledModules({ businessType: org.businessType, shopSector: org.shopSector, settings: org.settings, enableStaffLegacy: org.enableStaff });
  const [toggles, setToggles] = useState<Record<string, boolean>>(saved);
  const savedKey = JSON.stringify(saved);
  const [seenKey, setSeenKey] = useState(savedKey);
  if (seenKey !== savedKey) {
    setSeenKey(savedKey);
    setToggles(saved);
  }
  const dirty = JSON.stringify(toggles) !== savedKey;
  const save = async () => Boolean(await act({ settings: { modules: toggles } }));
  useOpsUnsavedChanges({ isDirty: dirty, save, discard: () => setToggles(saved), message: 'Module toggles have unsaved changes.' });
  return (
    <Card>
      <CardHeader>
        <CardTitle>Module toggles</CardTitle>
        {org.shopSector ? (
          <p className="text-sm text-muted-foreground">
            Trade: {getShopSectorConfig(org.shopSector).label}. Sector-specific modules are tagged below; “Enable for this trade” turns on what this shop type needs.
          </p>
        ) : null}
      </CardHeader>
      <CardContent className="space-y-3">
        {org.shopSector ? (
          <Button type="button" size="sm" variant="outline" onClick={() => setToggles(mergeModuleTogglesWithTradeDefaults(toggles, org.businessType, org.shopSector))}>
            Enable for this trade
          </Button>
        ) : null}
        <OrgModuleToggles
          businessType={org.businessType}
          primaryShopSector={org.shopSector}
          moduleToggles={toggles}
          enableStaff={toggles.staff ?? org.enableStaff}
          disabled={busy}
          sectorTags
          onToggle={(key, on) => setToggles({ ...toggles, [key]: on })}
        />
        {dirty ? (
          <div className="flex items-center gap-3">
            <span className="text-sm text-amber-700">Unsaved module changes</span>
            <Button type="button" disabled={busy} onClick={() => void save()}>
              Save modules
            </Button>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}

const MEMBER_COLUMNS: readonly OpsColumn<OpsMember>[] = [
  {
    key: 'name',
    header: 'Name',
    cell: (m) => (
      <div>
        <p className="font-medium">{m.user.name}</p>
        <p className="text-xs text-muted-foreground">{m.user.email}</p>
      </div>
    ),
    searchable: (m) => [m.user.name, m.user.email],
  },
  { key: 'role', header: 'Role', cell: (m) => readableCode(m.role), searchable: (m) => [readableCode(m.role)] },
  { key: 'status', header: 'Status', cell: (m) => <Badge variant={userStatusVariant(m.status)}>{readableCode(m.status)}</Badge> },
  { key: 'joined', header: 'Joined', cell: (m) => formatDate(m.joinedAt) },
];

export function OpsOrganizationPage() {
  const id = useNativeRouteParam('id', 0);
  const navigate = useOpsGuardedNavigate();
  const ready = id !== '' && id !== '_';
  const query = useQuery({
    queryKey: ['ops', 'organization', id],
    enabled: ready,
    retry: false,
    staleTime: 0,
    // A code is never kept from a read; only an action's own answer shows one.
    queryFn: async ({ signal }): Promise<OpsOrganizationDetail> => {
      const answer = await apiFetch<OpsOrganizationDetail>(OPS_PATHS.organization(id), { signal });
      return { org: answer.org, ...(answer.multiStore ? { multiStore: answer.multiStore } : {}) };
    },
  });
  const [optimistic, setOptimistic] = useState<OpsOrganizationDetail | null>(null);
  const detail = optimistic ?? query.data ?? null;
  const setDetail = setOptimistic;
  const loadError = query.error ? failureText(query.error, 'Failed to load customer') : null;
  const [busy, setBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
  }, []);

  const { refetch } = query;
  const load = useCallback(async () => {
    if (!ready) return;
    await refetch();
    setOptimistic(null);
  }, [ready, refetch]);

  const act = useCallback(
    async (body: Record<string, unknown>, failure = 'Save failed', reload = true): Promise<OpsOrganizationDetail | null> => {
      if (Object.keys(body).length === 0) {
        await load();
        return null;
      }
      setBusy(true);
      setActionError(null);
      try {
        const answer = await apiFetch<OpsOrganizationDetail>(OPS_PATHS.organization(id), { method: 'PATCH', body: JSON.stringify(body) });
        if (reload) await load();
        return answer;
      } catch (error) {
        setActionError(failureText(error, failure));
        return null;
      } finally {
        setBusy(false);
      }
    },
    [id, load],
  );

  if (!detail) {
    if (loadError) {
      return (
        <div className="space-y-3">
          <h1 className="text-lg font-semibold">Could not load customer</h1>
          <FormFeedback error={loadError} />
          <Button type="button" variant="outline" onClick={() => void load()}>
            Try again
          </Button>
        </div>
      );
    }
    return <PageLoader label="Loading customer…" />;
  }
  const { org } = detail;
  const owner = org.members[0]?.user;
  const flagSwitch = (key: 'retailDevModeOffered' | 'fargoCardPrintEnabled', title: string, hint?: string) => (
    <label className="flex items-center gap-3 text-sm">
      <Switch
        checked={org[key]}
        disabled={busy}
        onCheckedChange={(value: boolean) => {
          setDetail({ ...detail, org: { ...org, [key]: value } });
          // A refused switch goes back to what the cloud holds.
          void act({ [key]: value }).then((answer) => (answer ? undefined : load()));
        }}
      />
      <span>
        <span className="font-medium">{title}</span>
        {hint ? <span className="block text-xs text-muted-foreground">{hint}</span> : null}
      </span>
    </label>
  );
  return (
    <div className="space-y-4">
      <div>
        <BundledShellLink
          href="/ops/customers"
          className="text-sm text-muted-foreground hover:underline"
          onClick={(event) => {
            event.preventDefault();
            navigate('/ops/customers');
          }}
        >
          ← Organizations
        </BundledShellLink>
        <h1 className="mt-1 flex items-center gap-2 text-xl font-semibold">
          {org.name}
          {org.serviceStatus === 'SUSPENDED' ? <Badge variant="destructive">Suspended</Badge> : null}
        </h1>
        <p className="text-sm text-muted-foreground">
          {[owner?.name || 'No owner', owner?.email, owner?.phone].filter(Boolean).join(' · ')}
        </p>
      </div>
      {actionError ? <FormFeedback error={actionError} /> : null}
      <Tabs defaultValue="overview">
        <TabsList>
          <TabsTrigger value="overview">Overview</TabsTrigger>
          <TabsTrigger value="service">Service control</TabsTrigger>
          <TabsTrigger value="members">Members</TabsTrigger>
        </TabsList>
        <TabsContent value="overview" className="grid gap-4 xl:grid-cols-2">
          <Card>
            <CardHeader>
              <CardTitle>Organization</CardTitle>
            </CardHeader>
            <CardContent>
              <dl>
                <Field label="Organization ID">
                  <span className="font-mono text-xs">{org.id}</span>{' '}
                  <Button
                    type="button"
                    size="sm"
                    variant="ghost"
                    onClick={async () => {
                      if (!(await copyText(org.id))) return;
                      setCopied(true);
                      if (copiedTimer.current) clearTimeout(copiedTimer.current);
                      copiedTimer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
                    }}
                  >
                    {copied ? 'Copied' : 'Copy'}
                  </Button>
                </Field>
                <Field label="Slug">{org.slug}</Field>
                {org.scheduledDeletionAt ? <Field label="Scheduled deletion">{formatDate(org.scheduledDeletionAt)}</Field> : null}
                <Field label="Business type">{org.businessType}</Field>
                <Field label="Sector">{org.shopSector ?? '—'}</Field>
                <Field label="Created">{formatDate(org.createdAt)}</Field>
                <Field label="Last active">{org.lastActiveAt ? formatDate(org.lastActiveAt) : 'Never'}</Field>
                <Field label="Onboarding">
                  <span className="inline-flex items-center gap-2">
                    {org.onboardingCompleteAt ? `Done ${formatDate(org.onboardingCompleteAt)}` : null}
                    <Switch
                      checked={Boolean(org.onboardingCompleteAt)}
                      disabled={busy}
                      onCheckedChange={(value: boolean) => void act({ onboardingComplete: value })}
                    />
                    {org.onboardingCompleteAt ? 'Complete' : 'Pending'}
                  </span>
                </Field>
              </dl>
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>People</CardTitle>
            </CardHeader>
            <CardContent>
              <dl>
                <Field label="Members">{org.memberCount}</Field>
                <Field label="Staff records">{org.staffCount}</Field>
                <Field label="Owners/admins">{org.adminCount}</Field>
              </dl>
            </CardContent>
          </Card>
        </TabsContent>
        <TabsContent value="service" className="grid gap-4 xl:grid-cols-2">
          <div className="space-y-4">
            <UserCodeCard detail={detail} busy={busy} act={act} />
            <Card>
              <CardContent className="space-y-3 pt-4">
                {flagSwitch('retailDevModeOffered', 'DEV Mode')}
                {flagSwitch('fargoCardPrintEnabled', 'Fargo card printing', 'Enables Fargo/PVC card printer settings and direct staff badge print for this organization.')}
              </CardContent>
            </Card>
            <AccessCard detail={detail} busy={busy} act={act} />
          </div>
          <div className="space-y-4">
            <ModulesCard detail={detail} busy={busy} act={act} />
            {org.businessType === 'SHOPKEEPER' ? <WhatsAppCard orgId={org.id} /> : null}
            {org.businessType === 'SHOPKEEPER' || org.businessType === 'SERVICE' ? <MultiStoreCard detail={detail} busy={busy} act={act} /> : null}
          </div>
        </TabsContent>
        <TabsContent value="members">
          <Card>
            <CardContent className="pt-4">
              <OpsDataTable rows={org.members} columns={MEMBER_COLUMNS} rowKey={(m) => m.id} />
            </CardContent>
          </Card>
        </TabsContent>
      </Tabs>
    </div>
  );
}
