'use client';

import { useRef, useState } from 'react';
import { useSearchParams } from 'next/navigation';
import { Loader2 } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, useDebouncedValue } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EmptyState,
  Input,
  Label,
  LoadMoreTrigger,
  PageContainer,
  PageHeader,
  ShopNavLink,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  useToast,
} from '@/foundation/ui';
import { useQueryClient } from '@tanstack/react-query';
import { expensesTotalPaise, oneTimeProblem, oneTimeRequest, type ExpenseCategory, type ExpenseRow, type OneTimeDraft } from './expenseRules';
import { CategorySelect, RecurringFullPanel, RecurringShortForm, RecurringSummaryPanel } from './RecurringPanel';
import { EXPENSES_PATH, useCanManageExpenses, useDayExpenses, useExpenseCategories, useExpenseList, useExpenseRefresh, useProfit, useShopToday } from './useExpenses';

type TabName = 'today' | 'history' | 'recurring' | 'add';

/** The tab the address asks for: "add", "recurring" or "history"; anything else is "Today". */
export function expensesTabOf(value: string | null, canManage: boolean): TabName {
  if (value === 'add') return canManage ? 'add' : 'today';
  if (value === 'recurring' || value === 'history') return value;
  return 'today';
}

function ExpenseTable({ rows }: { rows: ExpenseRow[] }) {
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <thead className="text-left text-xs text-muted-foreground">
          <tr>
            <th className="p-2">Date</th>
            <th className="p-2">Expense</th>
            <th className="p-2">Category</th>
            <th className="p-2">Type</th>
            <th className="p-2 text-right">Amount</th>
            <th className="p-2">By</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.id} className="border-t" data-testid="expense-row">
              <td className="p-2 whitespace-nowrap">{row.expenseDate ?? '—'}</td>
              <td className="p-2">
                {row.title}
                {row._pendingSync ? <Badge variant="outline" className="ml-2">Sync pending</Badge> : null}
              </td>
              <td className="p-2">{row.category?.name ?? '—'}</td>
              <td className="p-2">{row.expenseType === 'ONE_TIME' ? 'One-time' : 'Daily'}</td>
              <td className="p-2 text-right tabular-nums">{formatINR(row.amountPaise)}</td>
              <td className="p-2">{row.createdBy?.name ?? '—'}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function ListCard({ title, list, empty, hint, search }: {
  title: string;
  list: ReturnType<typeof useExpenseList>;
  empty: string;
  hint: string;
  search?: React.ReactNode;
}) {
  const rows = list.data?.pages.flatMap((page) => page.items) ?? [];
  return (
    <Card>
      <CardHeader className="flex flex-row flex-wrap items-center justify-between gap-2 space-y-0">
        <CardTitle className="text-base">{title}</CardTitle>
        {search}
      </CardHeader>
      <CardContent>
        {list.isPending ? (
          <p className="text-sm text-muted-foreground">Loading expenses...</p>
        ) : list.isError ? (
          <p className="text-sm text-destructive">{list.error instanceof Error ? list.error.message : 'Failed to load expenses'}</p>
        ) : rows.length === 0 ? (
          <EmptyState title={empty} description={hint} />
        ) : (
          <>
            <ExpenseTable rows={rows} />
            <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
          </>
        )}
      </CardContent>
    </Card>
  );
}

function HistoryList({ categories }: { categories: ExpenseCategory[] }) {
  const [search, setSearch] = useState('');
  const q = useDebouncedValue(search.trim(), 300);
  const list = useExpenseList({ q: q || undefined }, categories);
  return (
    <ListCard
      title="Expense history"
      list={list}
      empty="No expenses found"
      hint="Try a different search or category filter."
      search={<Input className="w-56" placeholder="Search…" aria-label="Search expenses" value={search} onChange={(e) => setSearch(e.target.value)} />}
    />
  );
}

function OneTimeForm({ categories, onSaved }: { categories: ExpenseCategory[]; onSaved: () => void }) {
  const today = useShopToday();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const client = useQueryClient();
  const { toast } = useToast();
  const refresh = useExpenseRefresh();
  const [draft, setDraft] = useState<OneTimeDraft>(() => ({ categoryId: '', title: '', amount: '', expenseDate: today, expenseType: 'DAILY' }));
  const [newCategory, setNewCategory] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const set = <K extends keyof OneTimeDraft>(key: K) => (value: OneTimeDraft[K]) => setDraft((d) => ({ ...d, [key]: value }));

  const addCategory = async () => {
    const name = newCategory.trim();
    if (!name) {
      setProblem('Category name is required');
      return;
    }
    try {
      const made = await apiFetch<ExpenseCategory>(`${EXPENSES_PATH}/categories`, { method: 'POST', body: JSON.stringify({ name }) });
      client.setQueryData<ExpenseCategory[]>(queryKeys.modules.shop.expenseCategories(orgId), (old) =>
        old?.some((c) => c.id === made.id) ? old : [...(old ?? []), made],
      );
      set('categoryId')(made.id);
      setNewCategory('');
      setProblem(null);
    } catch (error) {
      setProblem(error instanceof Error ? error.message : 'Could not add category');
    }
  };

  const save = async () => {
    if (running.current) return;
    const found = oneTimeProblem(draft);
    setProblem(found);
    if (found) return;
    running.current = true;
    setBusy(true);
    try {
      await apiFetch(EXPENSES_PATH, { method: 'POST', body: JSON.stringify(oneTimeRequest(draft)) });
      toast({ title: 'Expense saved', variant: 'success' });
      setDraft((d) => ({ ...d, title: '', amount: '' }));
      await refresh.afterExpense();
      onSaved();
    } catch (error) {
      const text = error instanceof Error ? error.message : '';
      if (text === 'A similar expense was already recorded. Check before adding again.') setProblem(text);
      else toast({ title: 'Failed to save expense', description: text || undefined, variant: 'destructive' });
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="space-y-3">
      <div className="grid gap-3 sm:grid-cols-2">
        <div className="space-y-1">
          <Label htmlFor="expense-category">Category</Label>
          <CategorySelect id="expense-category" value={draft.categoryId} onChange={set('categoryId')} categories={categories} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="expense-new-category">New category</Label>
          <div className="flex gap-2">
            <Input id="expense-new-category" value={newCategory} onChange={(e) => setNewCategory(e.target.value)} />
            <Button variant="outline" onClick={() => void addCategory()}>Add</Button>
          </div>
        </div>
        <div className="space-y-1">
          <Label htmlFor="expense-title">Title</Label>
          <Input id="expense-title" value={draft.title} onChange={(e) => set('title')(e.target.value)} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="expense-amount">Amount ₹</Label>
          <Input id="expense-amount" type="number" min={0.01} step={0.01} value={draft.amount} onChange={(e) => set('amount')(e.target.value)} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="expense-date">Date</Label>
          <Input id="expense-date" type="date" value={draft.expenseDate} onChange={(e) => set('expenseDate')(e.target.value)} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="expense-type">Type</Label>
          <select
            id="expense-type"
            className="flex h-10 w-full rounded-md border border-input bg-background px-3 text-sm"
            value={draft.expenseType}
            onChange={(e) => set('expenseType')(e.target.value === 'ONE_TIME' ? 'ONE_TIME' : 'DAILY')}
          >
            <option value="DAILY">Daily</option>
            <option value="ONE_TIME">One-time</option>
          </select>
        </div>
      </div>
      {problem ? <p role="alert" className="text-sm text-destructive">{problem}</p> : null}
      <Button disabled={busy} onClick={() => void save()}>
        {busy ? <Loader2 className="mr-1 h-4 w-4 animate-spin" aria-hidden /> : null}
        {busy ? 'Saving…' : 'Save expense'}
      </Button>
    </div>
  );
}

function AddExpense({ categories, initialKind, onSaved }: { categories: ExpenseCategory[]; initialKind: 'one' | 'recurring'; onSaved: () => void }) {
  const [kind, setKind] = useState(initialKind);
  return (
    <Card>
      <CardHeader>
        <CardTitle className="text-base">New expense</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="flex gap-2" role="radiogroup" aria-label="Kind of expense">
          <Button variant={kind === 'one' ? 'default' : 'outline'} role="radio" aria-checked={kind === 'one'} onClick={() => setKind('one')}>One-time</Button>
          <Button variant={kind === 'recurring' ? 'default' : 'outline'} role="radio" aria-checked={kind === 'recurring'} onClick={() => setKind('recurring')}>Recurring (monthly)</Button>
        </div>
        {kind === 'one' ? <OneTimeForm categories={categories} onSaved={onSaved} /> : <RecurringShortForm />}
      </CardContent>
    </Card>
  );
}

function Figure({ label, paise, testId }: { label: string; paise: string | bigint; testId: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <p className="text-xs text-muted-foreground">{label}</p>
        <p className="text-2xl font-semibold tabular-nums" data-testid={testId}>{formatINR(paise)}</p>
      </CardContent>
    </Card>
  );
}

function ExpensesBody() {
  const params = useSearchParams();
  const canManage = useCanManageExpenses();
  const { shopPath } = useShopPath();
  const today = useShopToday();
  const categories = useExpenseCategories().data ?? [];
  const [tab, setTab] = useState<TabName>(() => expensesTabOf(params.get('tab'), canManage));
  const todayList = useDayExpenses(today, categories);
  const todayRows = todayList.data?.pages.flatMap((page) => page.items) ?? [];
  const profit = useProfit({ period: 'today' });
  return (
    <PageContainer>
      <PageHeader
        title="Expenses"
        description="Daily store expenses and recurring bills"
        actions={<ShopNavLink href={shopPath('/expenses/report')} className="text-sm font-medium text-primary underline-offset-4 hover:underline">Profit &amp; expense report</ShopNavLink>}
      />
      <div className="grid gap-3 sm:grid-cols-3">
        <Figure label="Today's expenses" paise={expensesTotalPaise(todayRows)} testId="today-expenses-total" />
        <Figure label="Gross profit (today)" paise={profit.data?.grossProfitPaise ?? '0'} testId="today-gross-profit" />
        <Figure label="Net profit (today)" paise={profit.data?.netProfitPaise ?? '0'} testId="today-net-profit" />
      </div>
      <Tabs value={tab} onValueChange={(value) => setTab(value as TabName)} className="mt-4">
        <TabsList className="flex-wrap">
          <TabsTrigger value="today">Today</TabsTrigger>
          <TabsTrigger value="history">History</TabsTrigger>
          <TabsTrigger value="recurring">Recurring</TabsTrigger>
          {canManage ? <TabsTrigger value="add">Add expense</TabsTrigger> : null}
        </TabsList>
        <TabsContent value="today" className="space-y-4">
          <RecurringSummaryPanel />
          <ListCard title="Today's expenses" list={todayList} empty="No expenses recorded today" hint="Expenses you add today will show up here." />
        </TabsContent>
        <TabsContent value="history" className="space-y-4">
          <RecurringSummaryPanel />
          <HistoryList categories={categories} />
        </TabsContent>
        <TabsContent value="recurring">
          <RecurringFullPanel />
        </TabsContent>
        {canManage ? (
          <TabsContent value="add">
            <AddExpense categories={categories} initialKind={params.get('tab') === 'recurring' ? 'recurring' : 'one'} onSaved={() => setTab('today')} />
          </TabsContent>
        ) : null}
      </Tabs>
    </PageContainer>
  );
}

export function ExpensesPage() {
  return (
    <ModuleGate moduleKey="shop_expenses">
      <ExpensesBody />
    </ModuleGate>
  );
}
