'use client';

import { useRef, useState } from 'react';
import { Pause, Pencil, Play, Plus, Trash2 } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  cn,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  EmptyState,
  Input,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  Textarea,
  useToast,
} from '@/foundation/ui';
import {
  newRuleDraft,
  occurrenceLine,
  payDraftOf,
  payRequest,
  RECURRING_PAYMENT_METHODS,
  recurringAlertText,
  recurringRuleLine,
  ruleDraftOf,
  ruleProblem,
  ruleRequest,
  showsRecurringSummary,
  type ExpenseCategory,
  type Occurrence,
  type PayDraft,
  type RecurringRule,
  type RuleDraft,
} from './expenseRules';
import { RECURRING_PATH, useCanManageExpenses, useExpenseCategories, useExpenseRefresh, useRecurringOverview, useShopToday } from './useExpenses';

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** One request at a time: a second press while the first is on its way does nothing. */
function useOneAtATime() {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const run = async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return { busy, run };
}

const URGENCY_CLASS: Record<string, string> = {
  overdue: 'text-destructive',
  'due-today': 'text-amber-600 dark:text-amber-400',
  'due-soon': 'text-amber-600 dark:text-amber-400',
  upcoming: 'text-foreground',
  paid: 'text-emerald-600 dark:text-emerald-400',
  skipped: 'text-muted-foreground',
};

function PayDialog({ occurrence, onClose }: { occurrence: Occurrence; onClose: () => void }) {
  const today = useShopToday();
  const { toast } = useToast();
  const refresh = useExpenseRefresh();
  const [draft, setDraft] = useState<PayDraft>(() => payDraftOf(occurrence, today));
  const { busy, run } = useOneAtATime();
  const set = (key: keyof PayDraft) => (value: string) => setDraft((d) => ({ ...d, [key]: value }));
  const pay = () =>
    run(async () => {
      try {
        await apiFetch(`${RECURRING_PATH}/occurrences`, { method: 'POST', body: JSON.stringify(payRequest(occurrence.id, draft)) });
        toast({ title: 'Payment recorded', variant: 'success' });
        await refresh.afterRecurring();
        onClose();
      } catch (error) {
        toast({ title: 'Could not record this payment', description: errorText(error, 'Try again'), variant: 'destructive' });
      }
    });
  return (
    <Dialog open onOpenChange={(open) => (!open ? onClose() : undefined)}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>{`${occurrence.name} — ${occurrence.periodLabel}`}</DialogTitle>
          <DialogDescription>{`${formatINR(occurrence.amountPaise)} was ${occurrence.dueLabel}. Has this payment been made?`}</DialogDescription>
        </DialogHeader>
        <div className="grid gap-3 sm:grid-cols-2">
          <div className="space-y-1">
            <Label htmlFor="pay-amount">Amount paid ₹</Label>
            <Input id="pay-amount" inputMode="decimal" value={draft.amount} onChange={(e) => set('amount')(e.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="pay-date">Paid on</Label>
            <Input id="pay-date" type="date" value={draft.paidAt} onChange={(e) => set('paidAt')(e.target.value)} />
          </div>
          <div className="space-y-1 sm:col-span-2">
            <Label htmlFor="pay-method">Payment method</Label>
            <MethodSelect id="pay-method" value={draft.paymentMethod} onChange={set('paymentMethod')} />
          </div>
          <div className="space-y-1 sm:col-span-2">
            <Label htmlFor="pay-notes">Notes (optional)</Label>
            <Textarea id="pay-notes" value={draft.notes} onChange={(e) => set('notes')(e.target.value)} />
          </div>
        </div>
        <p className="text-xs text-muted-foreground">{`This records the payment for ${occurrence.periodLabel} only and posts a matching expense entry. Later months stay pending.`}</p>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>Not yet</Button>
          <Button disabled={busy} onClick={() => void pay()}>{busy ? 'Saving…' : 'Mark as paid'}</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function MethodSelect({ id, value, onChange }: { id: string; value: string; onChange: (value: string) => void }) {
  return (
    <Select value={value} onValueChange={onChange}>
      <SelectTrigger id={id}>
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {RECURRING_PAYMENT_METHODS.map((method) => (
          <SelectItem key={method} value={method}>{method}</SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

function CategorySelect({ id, value, onChange, categories, placeholder }: { id: string; value: string; onChange: (value: string) => void; categories: readonly ExpenseCategory[]; placeholder?: string }) {
  return (
    <Select value={value || undefined} onValueChange={onChange}>
      <SelectTrigger id={id}>
        <SelectValue placeholder={placeholder ?? 'Select…'} />
      </SelectTrigger>
      <SelectContent>
        {categories.map((c) => (
          <SelectItem key={c.id} value={c.id}>{c.name}</SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

export { CategorySelect };

export function RuleDialog({ rule, onClose }: { rule: RecurringRule | null; onClose: () => void }) {
  const today = useShopToday();
  const categories = useExpenseCategories().data ?? [];
  const { toast } = useToast();
  const refresh = useExpenseRefresh();
  const [draft, setDraft] = useState<RuleDraft>(() => (rule ? ruleDraftOf(rule) : newRuleDraft(today, categories[0]?.id ?? '')));
  const [problem, setProblem] = useState<string | null>(null);
  const { busy, run } = useOneAtATime();
  const set = (key: keyof RuleDraft) => (value: string) => setDraft((d) => ({ ...d, [key]: value }));
  const categoryId = draft.categoryId || (rule ? '' : categories[0]?.id ?? '');
  const save = () =>
    run(async () => {
      const full = { ...draft, categoryId };
      const found = ruleProblem(full);
      setProblem(found);
      if (found) return;
      try {
        const path = rule ? `${RECURRING_PATH}/${encodeURIComponent(rule.id)}` : RECURRING_PATH;
        await apiFetch(path, { method: rule ? 'PATCH' : 'POST', body: JSON.stringify(ruleRequest(full)) });
        toast({ title: rule ? 'Recurring expense updated' : 'Recurring expense created', variant: 'success' });
        await refresh.afterRecurring();
        onClose();
      } catch (error) {
        toast({ title: 'Could not save this recurring expense', description: errorText(error, 'Try again'), variant: 'destructive' });
      }
    });
  const field = (key: keyof RuleDraft, label: string, props: React.InputHTMLAttributes<HTMLInputElement> = {}) => (
    <div className="space-y-1">
      <Label htmlFor={`rule-${key}`}>{label}</Label>
      <Input id={`rule-${key}`} value={draft[key]} onChange={(e) => set(key)(e.target.value)} {...props} />
    </div>
  );
  return (
    <Dialog open onOpenChange={(open) => (!open ? onClose() : undefined)}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>{rule ? 'Edit recurring expense' : 'New recurring expense'}</DialogTitle>
          <DialogDescription>Set it once. Each month gets its own payment to mark paid, and the rule keeps going.</DialogDescription>
        </DialogHeader>
        <div className="grid gap-3 sm:grid-cols-2">
          {field('name', 'Name', { placeholder: 'Shop Rent' })}
          {field('amount', 'Amount ₹ per month', { placeholder: '25000', inputMode: 'decimal' })}
          <div className="space-y-1">
            <Label htmlFor="rule-category">Category</Label>
            <CategorySelect id="rule-category" value={categoryId} onChange={set('categoryId')} categories={categories} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="rule-dueDay">Due day of month</Label>
            <Input id="rule-dueDay" type="number" min={1} max={31} value={draft.dueDay} onChange={(e) => set('dueDay')(e.target.value)} />
            <p className="text-xs text-muted-foreground">Shorter months fall back to the last day.</p>
          </div>
          {field('reminderDaysBefore', 'Remind me days before', { type: 'number', min: 0, max: 30 })}
          {field('startDate', 'Starts', { type: 'date' })}
          {field('endDate', 'Ends (optional)', { type: 'date' })}
          <div className="space-y-1">
            <Label htmlFor="rule-method">Usual payment method</Label>
            <MethodSelect id="rule-method" value={draft.paymentMethod} onChange={set('paymentMethod')} />
          </div>
          <div className="space-y-1 sm:col-span-2">
            <Label htmlFor="rule-notes">Notes (optional)</Label>
            <Textarea id="rule-notes" value={draft.notes} onChange={(e) => set('notes')(e.target.value)} />
          </div>
        </div>
        {problem ? <p role="alert" className="text-sm text-destructive">{problem}</p> : null}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>Cancel</Button>
          <Button disabled={busy} onClick={() => void save()}>{busy ? 'Saving…' : rule ? 'Save changes' : 'Create recurring expense'}</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function OccurrenceRow({ occurrence, onPay }: { occurrence: Occurrence; onPay: (o: Occurrence) => void }) {
  const canManage = useCanManageExpenses();
  const { toast } = useToast();
  const refresh = useExpenseRefresh();
  const { busy, run } = useOneAtATime();
  const settled = occurrence.status === 'PAID' || occurrence.status === 'SKIPPED';
  const act = (action: 'skip' | 'reopen') =>
    run(async () => {
      try {
        await apiFetch(`${RECURRING_PATH}/occurrences`, { method: 'POST', body: JSON.stringify({ occurrenceId: occurrence.id, action }) });
        await refresh.afterRecurring();
      } catch (error) {
        toast({ title: 'Could not update this payment', description: errorText(error, 'Try again'), variant: 'destructive' });
      }
    });
  const badge =
    occurrence.status === 'PAID' ? `Paid ${occurrence.paidAt ?? ''}`.trim() : occurrence.status === 'SKIPPED' ? 'Skipped' : occurrence.dueLabel;
  const amount = occurrence.status === 'PAID' && occurrence.paidAmountPaise ? occurrence.paidAmountPaise : occurrence.amountPaise;
  return (
    <li className="flex flex-wrap items-center justify-between gap-2 rounded-md border p-3" data-testid="occurrence-row" data-urgency={occurrence.urgency}>
      <div className="min-w-0">
        <p className="font-medium">{occurrence.name}</p>
        <p className="text-xs text-muted-foreground">{occurrenceLine(occurrence)}</p>
        <div className="mt-1 flex flex-wrap items-center gap-2">
          <Badge variant={occurrence.urgency === 'overdue' ? 'destructive' : 'outline'}>{badge}</Badge>
          {occurrence.paymentMethod ? <span className="text-xs text-muted-foreground">{occurrence.paymentMethod}</span> : null}
        </div>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <span className={cn('font-semibold tabular-nums', URGENCY_CLASS[occurrence.urgency])}>{formatINR(amount)}</span>
        {canManage && !settled ? (
          <>
            <Button size="sm" onClick={() => onPay(occurrence)}>Mark paid</Button>
            <Button size="sm" variant="ghost" disabled={busy} onClick={() => void act('skip')}>Not paid this month</Button>
          </>
        ) : null}
        {canManage && settled ? <Button size="sm" variant="outline" disabled={busy} onClick={() => void act('reopen')}>Reopen</Button> : null}
      </div>
    </li>
  );
}

function OccurrenceList({ items, empty, hint }: { items: Occurrence[]; empty: string; hint: string }) {
  const [paying, setPaying] = useState<Occurrence | null>(null);
  if (items.length === 0) return <EmptyState title={empty} description={hint} />;
  return (
    <>
      <ul className="space-y-2">
        {items.map((o) => (
          <OccurrenceRow key={o.id} occurrence={o} onPay={setPaying} />
        ))}
      </ul>
      {paying ? <PayDialog occurrence={paying} onClose={() => setPaying(null)} /> : null}
    </>
  );
}

function RuleRow({ rule, onEdit }: { rule: RecurringRule; onEdit: (rule: RecurringRule) => void }) {
  const canManage = useCanManageExpenses();
  const { toast } = useToast();
  const refresh = useExpenseRefresh();
  const [removing, setRemoving] = useState(false);
  const { busy, run } = useOneAtATime();
  const toggle = () =>
    run(async () => {
      try {
        await apiFetch(`${RECURRING_PATH}/${encodeURIComponent(rule.id)}`, { method: 'PATCH', body: JSON.stringify({ isActive: !rule.isActive }) });
        await refresh.afterRecurring();
      } catch (error) {
        toast({ title: 'Could not save this recurring expense', description: errorText(error, 'Try again'), variant: 'destructive' });
      }
    });
  const remove = () =>
    run(async () => {
      try {
        await apiFetch(`${RECURRING_PATH}/${encodeURIComponent(rule.id)}`, { method: 'DELETE' });
        setRemoving(false);
        await refresh.afterRecurring();
      } catch (error) {
        toast({ title: 'Could not remove this recurring expense', description: errorText(error, 'Try again'), variant: 'destructive' });
      }
    });
  return (
    <li className={cn('flex flex-wrap items-center justify-between gap-2 rounded-md border p-3', !rule.isActive && 'opacity-60')}>
      <div className="min-w-0">
        <p className="font-medium">{rule.name}</p>
        <p className="text-xs text-muted-foreground">{recurringRuleLine(rule)}</p>
        <div className="mt-1 flex flex-wrap gap-2">
          <Badge variant={rule.isActive ? 'default' : 'secondary'}>{rule.isActive ? 'Active' : 'Paused'}</Badge>
          {rule.reminderDaysBefore > 0 ? <Badge variant="outline">{`Remind ${rule.reminderDaysBefore}d before`}</Badge> : null}
          {rule.nextDue ? <Badge variant="outline">{`Next: ${rule.nextDue.periodLabel} · ${rule.nextDue.dueLabel}`}</Badge> : null}
        </div>
      </div>
      {canManage ? (
        <div className="flex shrink-0 items-center gap-1">
          <Button size="sm" variant="outline" disabled={busy} onClick={() => void toggle()}>
            {rule.isActive ? <Pause className="mr-1 h-4 w-4" aria-hidden /> : <Play className="mr-1 h-4 w-4" aria-hidden />}
            {rule.isActive ? 'Pause' : 'Resume'}
          </Button>
          <Button size="icon" variant="ghost" aria-label={`Edit ${rule.name}`} onClick={() => onEdit(rule)}>
            <Pencil className="h-4 w-4" aria-hidden />
          </Button>
          <Button size="icon" variant="ghost" aria-label={`Remove ${rule.name}`} onClick={() => setRemoving(true)}>
            <Trash2 className="h-4 w-4" aria-hidden />
          </Button>
        </div>
      ) : null}
      {removing ? (
        <Dialog open onOpenChange={(open) => (!open ? setRemoving(false) : undefined)}>
          <DialogContent className="sm:max-w-md">
            <DialogHeader>
              <DialogTitle>{`Remove ${rule.name}?`}</DialogTitle>
              <DialogDescription>Future months stop being generated. Payments already marked paid stay in your expense history.</DialogDescription>
            </DialogHeader>
            <DialogFooter>
              <Button variant="outline" onClick={() => setRemoving(false)}>Cancel</Button>
              <Button variant="destructive" disabled={busy} onClick={() => void remove()}>{busy ? 'Removing…' : 'Remove'}</Button>
            </DialogFooter>
          </DialogContent>
        </Dialog>
      ) : null}
    </li>
  );
}

function SummaryCard({ label, value, highlight }: { label: string; value: string; highlight?: boolean }) {
  return (
    <Card className={cn(highlight && 'border-destructive/60 bg-destructive/5')}>
      <CardContent className="p-4">
        <p className="text-xs text-muted-foreground">{label}</p>
        <p className={cn('text-xl font-semibold tabular-nums', highlight && 'text-destructive')}>{value}</p>
      </CardContent>
    </Card>
  );
}

function useOverviewState() {
  const overview = useRecurringOverview();
  if (overview.isPending) return { state: <p className="text-sm text-muted-foreground">Loading recurring expenses...</p> };
  if (overview.isError) return { state: <p className="text-sm text-destructive">{errorText(overview.error, 'Failed to load recurring expenses')}</p> };
  return { data: overview.data };
}

/** The "Recurring" tab: totals, the alert, the month lists and the rules. */
export function RecurringFullPanel() {
  const canManage = useCanManageExpenses();
  const { state, data } = useOverviewState();
  const [editing, setEditing] = useState<RecurringRule | null | 'new'>(null);
  if (!data) return state;
  const { totals } = data;
  const alert = recurringAlertText(totals);
  const start = 'Add a recurring expense to start tracking.';
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <SummaryCard label="Monthly commitment" value={formatINR(totals.monthlyCommitmentPaise)} />
        <SummaryCard label="Overdue" value={String(totals.overdueCount)} highlight={totals.overdueCount > 0} />
        <SummaryCard label="Due today" value={String(totals.dueTodayCount)} highlight={totals.dueTodayCount > 0} />
        <SummaryCard label="Reminder window" value={String(totals.dueSoonCount)} />
      </div>
      {alert ? <p role="status" className="rounded-md border border-amber-500/50 bg-amber-500/10 p-3 text-sm">{alert}</p> : null}
      <div className="flex justify-end">
        {canManage ? (
          <Button onClick={() => setEditing('new')}>
            <Plus className="mr-1 h-4 w-4" aria-hidden />
            Recurring expense
          </Button>
        ) : null}
      </div>
      <Tabs defaultValue="upcoming">
        <TabsList className="flex-wrap">
          <TabsTrigger value="upcoming">{`Upcoming (${data.upcoming.length})`}</TabsTrigger>
          <TabsTrigger value="pending">{`Pending (${data.pending.length})`}</TabsTrigger>
          <TabsTrigger value="paid">{`Paid (${data.history.length})`}</TabsTrigger>
          <TabsTrigger value="rules">{`Recurring rules (${data.rules.length})`}</TabsTrigger>
        </TabsList>
        <TabsContent value="upcoming">
          <OccurrenceList items={data.upcoming} empty="Nothing coming up" hint={start} />
        </TabsContent>
        <TabsContent value="pending">
          <OccurrenceList items={data.pending} empty="Nothing pending — you are all paid up" hint="Payments appear here on their due date." />
        </TabsContent>
        <TabsContent value="paid">
          <OccurrenceList items={data.history} empty="No payment history yet" hint={start} />
        </TabsContent>
        <TabsContent value="rules">
          {data.rules.length === 0 ? (
            <EmptyState
              title="No recurring expenses yet"
              description="Add rent, electricity or internet once and the app will remind you every month and track which months are paid."
            />
          ) : (
            <ul className="space-y-2">
              {data.rules.map((rule) => (
                <RuleRow key={rule.id} rule={rule} onEdit={setEditing} />
              ))}
            </ul>
          )}
        </TabsContent>
      </Tabs>
      {editing ? <RuleDialog rule={editing === 'new' ? null : editing} onClose={() => setEditing(null)} /> : null}
    </div>
  );
}

/** On "Today" and "History": only when something is pending, upcoming or overdue. */
export function RecurringSummaryPanel() {
  const overview = useRecurringOverview();
  const data = overview.data;
  if (!showsRecurringSummary(data) || !data) return null;
  const first = [...data.pending, ...data.upcoming].slice(0, 5);
  return (
    <Card data-testid="recurring-summary">
      <CardHeader className="flex flex-row flex-wrap items-center gap-2 space-y-0 pb-2">
        <CardTitle className="text-base">Recurring expenses</CardTitle>
        {data.totals.overdueCount > 0 ? <Badge variant="destructive">{`${data.totals.overdueCount} overdue`}</Badge> : null}
        {data.totals.dueTodayCount > 0 ? <Badge variant="outline">{`${data.totals.dueTodayCount} due today`}</Badge> : null}
      </CardHeader>
      <CardContent>
        <OccurrenceList items={first} empty="Nothing coming up" hint="" />
      </CardContent>
    </Card>
  );
}

/** Under "Add expense": a monthly rule from today with no end, paid in cash. */
export function RecurringShortForm() {
  const today = useShopToday();
  const categories = useExpenseCategories().data ?? [];
  const overview = useRecurringOverview();
  const { toast } = useToast();
  const refresh = useExpenseRefresh();
  const { busy, run } = useOneAtATime();
  const [draft, setDraft] = useState<RuleDraft>(() => ({ ...newRuleDraft(today), dueDay: '', reminderDaysBefore: '' }));
  const [problem, setProblem] = useState<string | null>(null);
  const set = (key: keyof RuleDraft) => (value: string) => setDraft((d) => ({ ...d, [key]: value }));
  const save = () =>
    run(async () => {
      const full = { ...draft, startDate: today, endDate: '', paymentMethod: 'CASH', notes: '' };
      const found = ruleProblem(full);
      setProblem(found);
      if (found) return;
      try {
        await apiFetch(RECURRING_PATH, { method: 'POST', body: JSON.stringify(ruleRequest(full)) });
        toast({ title: 'Recurring expense created', variant: 'success' });
        setDraft({ ...newRuleDraft(today), dueDay: '', reminderDaysBefore: '' });
        await refresh.afterRecurring();
      } catch (error) {
        toast({ title: 'Could not save this recurring expense', description: errorText(error, 'Try again'), variant: 'destructive' });
      }
    });
  const rules = overview.data?.rules.filter((r) => r.isActive) ?? [];
  return (
    <div className="space-y-4">
      <p className="text-sm text-muted-foreground">Set a monthly rule once — each month you mark it paid from Today or History.</p>
      <div className="grid gap-3 sm:grid-cols-2">
        <div className="space-y-1">
          <Label htmlFor="short-name">Name</Label>
          <Input id="short-name" placeholder="Shop rent" value={draft.name} onChange={(e) => set('name')(e.target.value)} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="short-amount">Amount ₹ per month</Label>
          <Input id="short-amount" inputMode="decimal" value={draft.amount} onChange={(e) => set('amount')(e.target.value)} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="short-category">Category</Label>
          <CategorySelect id="short-category" value={draft.categoryId} onChange={set('categoryId')} categories={categories} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="short-due">Due day of month</Label>
          <Input id="short-due" type="number" min={1} max={31} value={draft.dueDay} onChange={(e) => set('dueDay')(e.target.value)} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="short-remind">Remind days before</Label>
          <Input id="short-remind" type="number" min={0} max={30} value={draft.reminderDaysBefore} onChange={(e) => set('reminderDaysBefore')(e.target.value)} />
        </div>
      </div>
      {problem ? <p role="alert" className="text-sm text-destructive">{problem}</p> : null}
      <Button disabled={busy} onClick={() => void save()}>{busy ? 'Saving…' : 'Create recurring expense'}</Button>
      {rules.length > 0 ? (
        <div className="space-y-1">
          <h3 className="text-sm font-medium">Active rules</h3>
          <ul className="divide-y rounded-md border">
            {rules.map((rule) => (
              <li key={rule.id} className="flex justify-between p-2 text-sm">
                <span>{rule.name}</span>
                <span className="tabular-nums">{`${formatINR(rule.monthlyAmountPaise)}/mo`}</span>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
