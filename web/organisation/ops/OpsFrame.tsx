'use client';

/**
 * The operator console's frame, the whole window: the app's own frame is not around it. Its own
 * check only decides whether the console is shown: the cloud refuses every operator call of an
 * account without the platform-administrator right.
 */
import { Building2, LayoutDashboard, Menu, Search, ShieldCheck, Users } from 'lucide-react';
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import {
  Badge,
  Button,
  Input,
  OpsUnsavedProvider,
  PageLoader,
  Sheet,
  SheetContent,
  SheetTitle,
  SheetTrigger,
  BundledShellLink,
  UnsavedChangesBar,
  apiFetch,
  cn,
  useAuthStore,
  useOpsGuardedNavigate,
  useRequireAuth,
} from '@/foundation';
import { OPS_PATHS, opsCustomersHref } from './opsModel';

export const OPS_DENIED_REDIRECT_MS = 1_500;

export const OPS_FRAME_TEXTS = {
  loading: 'Loading operator console…',
  denied: 'Ops access denied',
  deniedLine: 'This console is only for platform admins. Sign in with an email listed in',
  deniedTail: ', then open Ops from Profile or the sidebar.',
  back: 'Back to app',
  brand: 'Kalvendrix Ops',
  subtitle: 'Founder console',
  badge: 'Founder',
  search: 'Search orgs, owner email…',
  app: 'App',
  backArrow: '← Back to app',
} as const;

const LINKS = [
  { href: '/ops', label: 'Overview', icon: LayoutDashboard },
  { href: '/ops/customers', label: 'Organizations', icon: Building2 },
  { href: '/ops/users', label: 'Users', icon: Users },
] as const;

function clean(pathname: string): string {
  return pathname.replace(/\/index\.html$/, '').replace(/\/$/, '') || '/';
}

/** "Overview" only on "/ops" itself; the others on their address and below it. */
export function isOpsLinkCurrent(pathname: string, href: string): boolean {
  const path = clean(pathname);
  if (href === '/ops') return path === '/ops';
  return path === href || path.startsWith(`${href}/`);
}

type Access = 'checking' | 'allowed' | 'denied';

function useOpsAccess(authenticated: boolean, loading: boolean): Access {
  const fromSession = useAuthStore((s) => s.isPlatformAdmin);
  const [fromCloud, setFromCloud] = useState<boolean | null>(null);
  useEffect(() => {
    if (loading || !authenticated || fromSession) return undefined;
    let live = true;
    apiFetch<{ isPlatformAdmin?: unknown }>(OPS_PATHS.me)
      .then((me) => live && setFromCloud(me?.isPlatformAdmin === true))
      .catch(() => live && setFromCloud(false));
    return () => {
      live = false;
    };
  }, [authenticated, loading, fromSession]);
  if (loading) return 'checking';
  if (!authenticated) return 'denied';
  if (fromSession) return 'allowed';
  if (fromCloud === null) return 'checking';
  return fromCloud ? 'allowed' : 'denied';
}

function OpsLinks({ pathname, onMove }: { pathname: string; onMove(href: string): void }) {
  return (
    <nav className="space-y-1" aria-label="Ops">
      {LINKS.map(({ href, label, icon: Icon }) => (
        <BundledShellLink
          key={href}
          href={href}
          aria-current={isOpsLinkCurrent(pathname, href) ? 'page' : undefined}
          onClick={(event) => {
            event.preventDefault();
            onMove(href);
          }}
          className={cn(
            'flex items-center gap-2 rounded-md px-3 py-2 text-sm hover:bg-accent',
            isOpsLinkCurrent(pathname, href) && 'bg-accent font-medium',
          )}
        >
          <Icon aria-hidden className="h-4 w-4" />
          {label}
        </BundledShellLink>
      ))}
    </nav>
  );
}

function Denied() {
  const router = useRouter();
  // A moment to read why, then back to the app.
  useEffect(() => {
    const timer = setTimeout(() => router.replace('/dashboard'), OPS_DENIED_REDIRECT_MS);
    return () => clearTimeout(timer);
  }, [router]);
  return (
    <div className="mx-auto max-w-lg space-y-3 p-8 text-center" data-testid="ops-denied">
      <ShieldCheck aria-hidden className="mx-auto h-10 w-10 text-muted-foreground" />
      <h1 className="text-xl font-semibold">{OPS_FRAME_TEXTS.denied}</h1>
      <p className="text-sm text-muted-foreground">
        {OPS_FRAME_TEXTS.deniedLine} <code>PLATFORM_ADMIN_EMAILS</code>
        {OPS_FRAME_TEXTS.deniedTail}
      </p>
      <Button type="button" variant="outline" onClick={() => router.replace('/dashboard')}>
        {OPS_FRAME_TEXTS.back}
      </Button>
    </div>
  );
}

export function OpsFrame({ children }: { children: ReactNode }) {
  return (
    <OpsUnsavedProvider>
      <GuardedOpsFrame>{children}</GuardedOpsFrame>
    </OpsUnsavedProvider>
  );
}

function GuardedOpsFrame({ children }: { children: ReactNode }) {
  const auth = useRequireAuth();
  const access = useOpsAccess(auth.authenticated, auth.loading);
  const pathname = usePathname() ?? '/ops';
  const navigate = useOpsGuardedNavigate();
  const [query, setQuery] = useState('');
  const [menuOpen, setMenuOpen] = useState(false);

  if (access === 'checking') return <PageLoader label={OPS_FRAME_TEXTS.loading} />;
  if (access === 'denied') return <Denied />;

  const move = (href: string) => {
    setMenuOpen(false);
    navigate(href);
  };
  const search = (event: FormEvent) => {
    event.preventDefault();
    move(opsCustomersHref(query));
  };
  const brand = (
    <div className="flex items-center gap-2 px-3 py-2">
      <ShieldCheck aria-hidden className="h-6 w-6 text-primary" />
      <div>
        <p className="text-sm font-semibold">{OPS_FRAME_TEXTS.brand}</p>
        <p className="text-xs text-muted-foreground">{OPS_FRAME_TEXTS.subtitle}</p>
      </div>
    </div>
  );
  return (
    <div className="flex min-h-screen w-full" data-testid="ops-frame">
      <aside className="sticky top-0 hidden h-screen w-64 shrink-0 flex-col border-r bg-card p-2 md:flex">
        {brand}
        <div className="mt-2 flex-1">
          <OpsLinks pathname={pathname} onMove={move} />
        </div>
        <Button type="button" variant="ghost" className="justify-start" onClick={() => move('/dashboard')}>
          {OPS_FRAME_TEXTS.backArrow}
        </Button>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex items-center gap-2 border-b px-3 py-2">
          <Sheet open={menuOpen} onOpenChange={setMenuOpen}>
            <SheetTrigger asChild>
              <Button type="button" variant="ghost" size="sm" className="md:hidden" aria-label="Menu">
                <Menu aria-hidden />
              </Button>
            </SheetTrigger>
            <SheetContent className="p-3">
              <SheetTitle>{OPS_FRAME_TEXTS.brand}</SheetTitle>
              <div className="mt-3">
                <OpsLinks pathname={pathname} onMove={move} />
              </div>
            </SheetContent>
          </Sheet>
          <Badge variant="secondary">{OPS_FRAME_TEXTS.badge}</Badge>
          <form className="relative min-w-0 flex-1" onSubmit={search} role="search">
            <Search aria-hidden className="absolute left-2 top-2.5 h-4 w-4 text-muted-foreground" />
            <Input
              className="pl-8"
              placeholder={OPS_FRAME_TEXTS.search}
              aria-label={OPS_FRAME_TEXTS.search}
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
          </form>
          <Button type="button" variant="outline" size="sm" onClick={() => move('/dashboard')}>
            {OPS_FRAME_TEXTS.app}
          </Button>
        </div>
        <div className="min-w-0 flex-1 p-4">
          {children}
          <UnsavedChangesBar />
        </div>
      </div>
    </div>
  );
}
