'use client';

import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { Check, Circle } from 'lucide-react';
import { apiFetch, BundledShellLink, Button, Card, CardContent, queryKeys, resolveShopHref, useAuthStore, useShopPath } from '@/foundation';
import { ORGANIZATIONS_PATH, readSetupStatus, SETUP_COMPLETE_BODY, SETUP_STATUS_PATH, showsSetupCard } from './setupCard';

/** "Finish setup": the organisation's steps until the owner marks setup complete. */
export function SetupCard() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { branchKey } = useShopPath();
  const client = useQueryClient();
  const key = [...queryKeys.organization(orgId), 'setup-status'];
  const status = useQuery({
    queryKey: key,
    queryFn: async () => readSetupStatus(await apiFetch(SETUP_STATUS_PATH)),
    enabled: !!orgId,
    retry: false,
    refetchOnWindowFocus: false,
  });
  const complete = useMutation({
    mutationFn: () => apiFetch(ORGANIZATIONS_PATH, { method: 'PATCH', body: JSON.stringify(SETUP_COMPLETE_BODY) }),
    onSuccess: (answer) => {
      const at = (answer as { onboardingCompleteAt?: unknown } | null)?.onboardingCompleteAt;
      client.setQueryData(key, (old: ReturnType<typeof readSetupStatus>) =>
        old ? { ...old, onboardingCompleteAt: typeof at === 'string' && at ? at : new Date().toISOString() } : old,
      );
    },
  });
  if (!showsSetupCard(status.data, status.isError)) return null;
  const data = status.data!;
  return (
    <Card data-testid="setup-card">
      <CardContent className="flex flex-col gap-3 p-4">
        <div>
          <h2 className="font-semibold">Finish setup</h2>
          <p className="text-sm text-muted-foreground">Complete these steps to get your organization production-ready.</p>
        </div>
        <ul className="flex flex-col gap-1.5">
          {data.items.map((item) => (
            <li key={item.id} className="flex items-center gap-2 text-sm">
              {item.complete ? <Check aria-label="Done" className="h-4 w-4 text-emerald-600" /> : <Circle aria-hidden className="h-4 w-4 text-muted-foreground" />}
              <span className={item.complete ? 'text-muted-foreground line-through' : ''}>{item.label}</span>
              {item.optional ? <span className="text-xs text-muted-foreground">(optional)</span> : null}
              {!item.complete && item.href ? (
                <BundledShellLink href={resolveShopHref(item.href, branchKey)} className="ml-auto text-sm font-medium text-primary">
                  Set up →
                </BundledShellLink>
              ) : null}
            </li>
          ))}
        </ul>
        {data.requiredComplete ? (
          <div>
            <Button size="sm" disabled={complete.isPending} onClick={() => complete.mutate()}>
              {complete.isPending ? 'Saving...' : 'Mark setup complete'}
            </Button>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
