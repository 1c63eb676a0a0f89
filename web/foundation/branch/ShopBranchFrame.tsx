'use client';

/**
 * The frame of the branch-scoped shop pages ("/shop/b/<key>/…"): it resolves the key to the
 * branch the page works in, makes that branch active before the page reads anything, and stops a
 * user at a branch they may not open.
 */
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, useMemo, type ReactNode } from 'react';
import { BRANCH_ALL, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { NATIVE_STATIC_PLACEHOLDER } from '../shell/bundledPath';
import { DEFAULT_APP_ROUTE, navigateBundledShellRoute } from '../shell/navigation';
import { parseBranchKeyFromPath, parseShopSubpathFromPath, shopPath } from '../shell/shopRoutes';
import { useActiveBranch } from '../shell/useShopPath';
import { PageLoader } from '../ui/PageLoader';
import { dispatchBranchChanged } from './branchChangedEvent';
import { BRANCH_TEXTS } from './branchTexts';
import { resolveBranchKey, type BranchKeyResolution } from './resolveBranchKey';
import { branchCodeKey } from './shopBranchConfig';
import { useShopBranchConfig } from './useShopBranchConfig';

export interface ShopBranchFrameProps {
  /** The address's branch key; read from the address when absent. */
  branchKey?: string;
  children: ReactNode;
}

function targetOf(resolution: BranchKeyResolution | null): string | null {
  if (resolution?.kind === 'all') return BRANCH_ALL;
  if (resolution?.kind === 'branch') return resolution.branch.id;
  return null;
}

function ErrorLine({ text }: { text: string }) {
  return (
    <p className="mx-auto mt-16 max-w-lg px-4 text-center text-sm text-destructive" role="alert">
      {text}
    </p>
  );
}

export function ShopBranchFrame({ branchKey, children }: ShopBranchFrameProps) {
  const pathname = usePathname() ?? '';
  const router = useRouter();
  const key = branchKey ?? parseBranchKeyFromPath(pathname) ?? NATIVE_STATIC_PLACEHOLDER;
  const query = useShopBranchConfig();
  const config = query.data;
  const stored = useActiveBranch();

  // An explicit key is resolved on arrival only; the placeholder follows the active branch, so a
  // switch made on this page is never undone by the address it was made on.
  const followsStored = key === NATIVE_STATIC_PLACEHOLDER;
  const storedId = followsStored ? stored.branchId : null;
  const storedCode = followsStored ? stored.branchCode : null;
  const resolution = useMemo(
    () =>
      config && config.branches.length > 0
        ? resolveBranchKey(key, config, { branchId: storedId, branchCode: storedCode })
        : null,
    [config, key, storedId, storedCode],
  );
  const target = targetOf(resolution);
  const kind = resolution?.kind ?? null;
  const code = resolution?.kind === 'branch' ? branchCodeKey(resolution.branch) : null;

  useEffect(() => {
    if (kind === null) return;
    const replace = (href: string) => {
      if (!navigateBundledShellRoute(href)) router.replace(href);
    };
    if (kind === 'refused') {
      replace(DEFAULT_APP_ROUTE);
      return;
    }
    if (kind === 'unknown') {
      // A code or identifier this shop does not have: the same page in the branch worked in.
      if (key !== NATIVE_STATIC_PLACEHOLDER) replace(shopPath(NATIVE_STATIC_PLACEHOLDER, parseShopSubpathFromPath(pathname)));
      return;
    }
    if (target === null) return;
    const before = getActiveBranchId();
    if (before !== target) setActiveBranchId(target);
    if (code !== null) setActiveBranchCode(code);
    // Pages reset branch-dependent state on this event, so it is sent only for a real change.
    if (before !== target) dispatchBranchChanged(target);
    // The pathname is left out on purpose: the same branch on another page needs nothing applied.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [kind, target, code, key]);

  if (query.isError && !(config && config.branches.length > 0)) {
    const message = query.error instanceof Error && query.error.message ? query.error.message : BRANCH_TEXTS.configLoadFailed;
    return <ErrorLine text={message} />;
  }
  if (!config) return <PageLoader label={BRANCH_TEXTS.loadingBranch} />;
  if (config.branches.length === 0) return <ErrorLine text={BRANCH_TEXTS.configWithoutBranches} />;
  if (resolution?.kind === 'refused') return <ErrorLine text={resolution.message} />;
  if (resolution?.kind === 'unknown') return <PageLoader label={BRANCH_TEXTS.redirecting} />;
  // The page reads the active branch for its requests, so it waits until the branch is in place.
  if (target === null || stored.branchId !== target) return <PageLoader label={BRANCH_TEXTS.loadingBranch} />;

  return (
    <>
      {config.source === 'offline' ? (
        <p className="mb-3 rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900" role="status">
          {BRANCH_TEXTS.offlineNotice}
        </p>
      ) : null}
      {children}
    </>
  );
}
