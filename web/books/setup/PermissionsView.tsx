'use client';

import { useState } from 'react';
import { Button, Input, Label, Switch } from '@/foundation/ui';
import { NoticeBox, SectionCard } from '../workspace/BooksShared';
import { useBooksCan, useBooksRead } from '../workspace/booksContext';
import { makerCheckerThresholdPaise } from './makerCheckerThreshold';
import { useBooksAction } from './useBooksAction';

interface PermissionsAnswer {
  capabilities: string[];
  makerChecker: { enabled: boolean; journalThresholdPaise: string; allowSelfApprove: boolean };
}

function PolicyForm({ policy }: { policy: PermissionsAnswer['makerChecker'] }) {
  const save = useBooksAction('/api/v1/accounting/permissions', { method: 'PUT', success: 'Maker-checker policy saved.', failure: 'Save failed' });
  const [enabled, setEnabled] = useState(policy.enabled);
  const [selfApprove, setSelfApprove] = useState(policy.allowSelfApprove);
  const [threshold, setThreshold] = useState(String(Number(policy.journalThresholdPaise || '0') / 100));
  return (
    <div className="space-y-3 text-sm">
      <label className="flex items-center justify-between gap-3" htmlFor="mc-enabled">
        <span>Enable maker-checker for manual journals</span>
        <Switch id="mc-enabled" checked={enabled} onCheckedChange={setEnabled} />
      </label>
      <div className="max-w-xs">
        <Label htmlFor="mc-threshold">Threshold (₹)</Label>
        <Input id="mc-threshold" type="number" min={0} value={threshold} onChange={(e) => setThreshold(e.target.value)} />
      </div>
      <label className="flex items-center justify-between gap-3" htmlFor="mc-self">
        <span>Allow approvers to self-approve below threshold only</span>
        <Switch id="mc-self" checked={selfApprove} onCheckedChange={setSelfApprove} />
      </label>
      <Button
        disabled={save.isPending}
        onClick={() => save.mutate({ enabled, allowSelfApprove: selfApprove, journalThresholdPaise: makerCheckerThresholdPaise(threshold) })}
      >
        Save policy
      </Button>
    </div>
  );
}

/** The role's books capabilities and the maker-checker policy for manual journals. */
export function PermissionsView() {
  const canManage = useBooksCan('settings.manage');
  const read = useBooksRead<PermissionsAnswer>('accounting-permissions', '/api/v1/accounting/permissions', false);
  if (!read.data) return <p className="text-sm text-muted-foreground">Loading permissions…</p>;
  const caps = read.data.capabilities;
  const policy = read.data.makerChecker;
  return (
    <div className="space-y-4">
      <SectionCard title="Your capabilities" description="Scoped books permissions for your role">
        {caps.length ? (
          <ul className="flex flex-wrap gap-2 text-xs" data-testid="books-capabilities">
            {caps.map((c) => <li key={c} className="rounded bg-muted px-2 py-1 font-mono">{c}</li>)}
          </ul>
        ) : (
          <p className="text-sm text-muted-foreground">No books capabilities on this role.</p>
        )}
      </SectionCard>
      <SectionCard title="Maker-checker policy" description="Manual journals above the threshold require a separate approver">
        {canManage ? (
          <PolicyForm key={JSON.stringify(policy)} policy={policy} />
        ) : (
          <NoticeBox title="Owner settings required">Only users with settings.manage can change maker-checker policy.</NoticeBox>
        )}
      </SectionCard>
    </div>
  );
}
