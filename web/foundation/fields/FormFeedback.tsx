import { AlertCircle, AlertTriangle } from 'lucide-react';
import { cn } from '../ui/cn';

export interface FormFeedbackProps {
  warning?: string | null;
  error?: string | null;
  className?: string;
}

/** The form's one feedback box: the warning (amber) when there is one, else the error (red). */
export function FormFeedback({ warning, error, className }: FormFeedbackProps) {
  const isWarning = Boolean(warning);
  const message = isWarning ? warning : error;
  if (!message) return null;
  const Icon = isWarning ? AlertTriangle : AlertCircle;
  return (
    <div
      role="alert"
      data-kind={isWarning ? 'warning' : 'error'}
      className={cn(
        'flex items-start gap-2 rounded-md border px-3 py-2 text-sm',
        isWarning
          ? 'border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100'
          : 'border-red-300 bg-red-50 text-red-900 dark:border-red-800 dark:bg-red-950 dark:text-red-100',
        className,
      )}
    >
      <Icon className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
      <span>{message}</span>
    </div>
  );
}
