/** A line with a word in the middle, between the Google button and the e-mail form. */
export function AuthDivider({ label }: { label: string }) {
  return (
    <div className="flex items-center gap-3 text-xs uppercase tracking-wide text-muted-foreground">
      <span className="h-px flex-1 bg-border" role="presentation" />
      <span>{label}</span>
      <span className="h-px flex-1 bg-border" />
    </div>
  );
}
