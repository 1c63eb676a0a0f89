/** A labelled moment on a storage card ("Last measured: …"); nothing when there is no time. */
export function StorageTimeLine({ label, time }: { label: string; time: string | null }) {
  return time ? (
    <p className="text-muted-foreground">
      {label}
      {time}
    </p>
  ) : null;
}
