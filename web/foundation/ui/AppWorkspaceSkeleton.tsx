import { Skeleton } from './Skeleton';

/** The workspace frame while the session is made ready: a sidebar, a top bar and four cards. */
export function AppWorkspaceSkeleton() {
  return (
    <div className="flex h-screen w-full bg-background" aria-busy="true" data-testid="workspace-skeleton">
      <div className="hidden w-64 shrink-0 flex-col gap-3 border-r p-4 md:flex">
        <Skeleton className="mb-4 h-10 w-40" />
        {Array.from({ length: 8 }, (_, i) => (
          <Skeleton key={i} className="h-8 w-full" data-skeleton="nav-row" />
        ))}
      </div>
      <div className="flex flex-1 flex-col">
        <div className="flex h-14 items-center gap-3 border-b px-4">
          <Skeleton className="h-8 w-48" />
          <div className="flex-1" />
          <Skeleton className="h-8 w-8 rounded-full" />
          <Skeleton className="h-8 w-8 rounded-full" />
        </div>
        <div className="grid gap-4 p-6 sm:grid-cols-2 xl:grid-cols-4">
          {Array.from({ length: 4 }, (_, i) => (
            <Skeleton key={i} className="h-28 w-full" data-skeleton="card" />
          ))}
        </div>
      </div>
    </div>
  );
}
