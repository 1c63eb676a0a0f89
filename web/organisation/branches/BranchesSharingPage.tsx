'use client';

/**
 * The owner's branches page: one ledger per organisation, what the branches share, and the
 * deputy head of each branch.
 */
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import {
  Badge,
  Button,
  FormFeedback,
  PageLoader,
  apiFetch,
  fetchShopBranchConfig,
  hasPermission,
  shopBranchConfigQueryKey,
  useAuthStore,
  useFetch,
  useFormFeedback,
  type MultiStorePreset,
  type MultiStoreSettings,
  type ShopBranch,
  type ShopBranchConfig,
} from '@/foundation';
import { SettingsConfigRow, SettingsPageHeader, settingsCardClass } from '../settings/SettingsBlocks';
import {
  ACTIVE_STAFF_PATH,
  BRANCHES_TEXTS,
  BRANCH_SETTINGS_PATH,
  PRESET_OPTIONS,
  SAVED_FOR_MS,
  SCOPE_ROWS,
  booksLine,
  branchPath,
  choosePreset,
  chooseScope,
  headStaffBody,
  organizationGstin,
  presetHint,
  presetSummary,
  readActiveStaff,
  scopeSettingsBody,
  staffOptionLabel,
  type ActiveStaff,
} from './branchSharingModel';

interface BranchesData {
  config: ShopBranchConfig;
  staff: ActiveStaff[];
}

async function loadBranches(orgId: string, signal: AbortSignal): Promise<BranchesData> {
  const [config, staff] = await Promise.all([
    fetchShopBranchConfig(orgId),
    apiFetch<unknown>(ACTIVE_STAFF_PATH, { signal }).then(readActiveStaff, () => [] as ActiveStaff[]),
  ]);
  return { config, staff };
}

const selectClass = 'h-9 rounded-md border bg-background px-2 text-sm';

function SharingDialogFields({ initial, onSaved }: { initial: MultiStoreSettings; onSaved(): Promise<void> }) {
  const [draft, setDraft] = useState<MultiStoreSettings>(initial);
  const [saving, setSaving] = useState(false);
  const feedback = useFormFeedback();

  const save = async () => {
    feedback.clear();
    setSaving(true);
    try {
      await apiFetch(BRANCH_SETTINGS_PATH, { method: 'PATCH', body: JSON.stringify(scopeSettingsBody(draft)) });
      await onSaved();
    } catch (error) {
      feedback.applyError(error, BRANCHES_TEXTS.saveScopesFailed);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="space-y-4">
      <div className="space-y-1">
        <label htmlFor="sharing-preset" className="text-sm font-medium">
          {BRANCHES_TEXTS.preset}
        </label>
        <select
          id="sharing-preset"
          className={`${selectClass} w-full`}
          value={draft.preset}
          onChange={(event) => setDraft(choosePreset(draft, event.target.value as MultiStorePreset))}
        >
          {PRESET_OPTIONS.map((option) => (
            <option key={option.preset} value={option.preset}>
              {option.title}
            </option>
          ))}
          <option value="custom">{BRANCHES_TEXTS.customOption}</option>
        </select>
        <p className="text-xs text-muted-foreground">{presetHint(draft.preset)}</p>
      </div>
      <div className="grid gap-3 sm:grid-cols-3">
        {SCOPE_ROWS.map((row) => (
          <div key={row.key} className="space-y-1">
            <label htmlFor={`scope-${row.key}`} className="text-sm font-medium">
              {row.label}
            </label>
            <select
              id={`scope-${row.key}`}
              className={`${selectClass} w-full`}
              value={draft[row.key]}
              onChange={(event) => setDraft(chooseScope(draft, row.key, event.target.value === 'SHARED' ? 'SHARED' : 'ISOLATED'))}
            >
              <option value="SHARED">{row.shared}</option>
              <option value="ISOLATED">{row.isolated}</option>
            </select>
          </div>
        ))}
      </div>
      <p className="rounded-md bg-muted px-3 py-2 text-xs text-muted-foreground">{BRANCHES_TEXTS.lockNote}</p>
      <FormFeedback warning={feedback.warning} error={feedback.error} />
      <div className="flex justify-end">
        <Button type="button" disabled={saving} onClick={() => void save()}>
          {saving ? BRANCHES_TEXTS.saving : BRANCHES_TEXTS.saveScopes}
        </Button>
      </div>
    </div>
  );
}

function BranchRow({
  branch,
  staff,
  editable,
  onSaved,
}: {
  branch: ShopBranch;
  staff: ActiveStaff[];
  editable: boolean;
  onSaved(): Promise<void>;
}) {
  const [choice, setChoice] = useState(branch.headStaffId ?? '');
  const [state, setState] = useState<'idle' | 'saving' | 'saved'>('idle');
  const feedback = useFormFeedback();
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // A new head read from the cloud replaces the choice shown.
  const [shownHead, setShownHead] = useState(branch.headStaffId);
  if (shownHead !== branch.headStaffId) {
    setShownHead(branch.headStaffId);
    setChoice(branch.headStaffId ?? '');
  }
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const save = async () => {
    feedback.clear();
    setState('saving');
    try {
      await apiFetch(branchPath(branch.id), { method: 'PATCH', body: JSON.stringify(headStaffBody(choice)) });
      setState('saved');
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setState('idle'), SAVED_FOR_MS);
      await onSaved();
    } catch (error) {
      setState('idle');
      feedback.applyError(error, BRANCHES_TEXTS.saveBranchFailed);
    }
  };

  const known = choice === '' || staff.some((s) => s.id === choice);
  return (
    <li className="space-y-2 border-b py-3 last:border-b-0" data-testid={`branch-${branch.code}`}>
      <div className="flex flex-wrap items-center gap-3">
        <div className="min-w-0 flex-1">
          <p className="flex items-center gap-2 font-medium">
            {branch.name || branch.code}
            {branch.isDefault ? <Badge variant="secondary">{BRANCHES_TEXTS.defaultBadge}</Badge> : null}
          </p>
          <p className="text-xs text-muted-foreground">{branch.code}</p>
        </div>
        <select
          aria-label={`${BRANCHES_TEXTS.head} ${branch.name}`}
          className={selectClass}
          disabled={!editable || state === 'saving'}
          value={choice}
          onChange={(event) => setChoice(event.target.value)}
        >
          <option value="">{BRANCHES_TEXTS.none}</option>
          {known ? null : <option value={choice}>{choice}</option>}
          {staff.map((member) => (
            <option key={member.id} value={member.id}>
              {staffOptionLabel(member)}
            </option>
          ))}
        </select>
        {editable ? (
          <Button type="button" size="sm" variant="outline" disabled={state === 'saving'} onClick={() => void save()}>
            {state === 'saving' ? BRANCHES_TEXTS.savingShort : state === 'saved' ? BRANCHES_TEXTS.saved : BRANCHES_TEXTS.save}
          </Button>
        ) : null}
      </div>
      <FormFeedback warning={feedback.warning} error={feedback.error} />
    </li>
  );
}

export function BranchesSharingPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const orgSettings = useAuthStore((s) => s.activeOrgSettings);
  const queryClient = useQueryClient();
  const editable = hasPermission(role, 'org.manage');
  const data = useFetch(`org:${orgId}:branch-sharing`, (signal) => loadBranches(orgId, signal), { enabled: orgId !== '', force: true });
  const [dialogOpen, setDialogOpen] = useState(false);

  const reload = async () => {
    await data.refetch();
    await queryClient.invalidateQueries({ queryKey: shopBranchConfigQueryKey(orgId) });
  };

  const header = <SettingsPageHeader title={BRANCHES_TEXTS.title} description={BRANCHES_TEXTS.description} />;
  if (data.loading && !data.data) {
    return (
      <div>
        {header}
        <PageLoader label={BRANCHES_TEXTS.loading} />
      </div>
    );
  }
  if (!data.data) {
    return (
      <div className="space-y-4">
        {header}
        <FormFeedback error={data.error ?? BRANCHES_TEXTS.loadFailed} />
      </div>
    );
  }
  const { config, staff } = data.data;
  const settings = config.settings;
  return (
    <div className="space-y-4">
      {header}
      <section className={settingsCardClass} aria-label={BRANCHES_TEXTS.gstCard}>
        <h3 className="mb-1 text-base font-semibold">{BRANCHES_TEXTS.gstCard}</h3>
        <p className="text-sm text-muted-foreground">{booksLine(organizationGstin(orgSettings))}</p>
      </section>
      {editable ? (
        <SettingsConfigRow
          title={BRANCHES_TEXTS.sharingTitle}
          description={BRANCHES_TEXTS.sharingDescription}
          summary={presetSummary(settings.preset)}
          open={dialogOpen}
          onOpenChange={setDialogOpen}
          dialogTitle={BRANCHES_TEXTS.sharingTitle}
          dialogDescription={BRANCHES_TEXTS.dialogDescription}
        >
          {dialogOpen ? (
            <SharingDialogFields
              initial={settings}
              onSaved={async () => {
                await reload();
                setDialogOpen(false);
              }}
            />
          ) : null}
        </SettingsConfigRow>
      ) : null}
      <section className={settingsCardClass} aria-label={BRANCHES_TEXTS.branchesList}>
        <h3 className="text-base font-semibold">{BRANCHES_TEXTS.branchesList}</h3>
        <p className="mb-2 text-sm text-muted-foreground">{BRANCHES_TEXTS.branchesHint}</p>
        <ul>
          {config.branches.map((branch) => (
            <BranchRow key={branch.id} branch={branch} staff={staff} editable={editable} onSaved={reload} />
          ))}
        </ul>
        {editable ? null : <p className="mt-2 text-sm text-muted-foreground">{BRANCHES_TEXTS.ownerOnly}</p>}
      </section>
    </div>
  );
}
