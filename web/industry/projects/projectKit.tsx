'use client';

import type { ReactNode } from 'react';
import { BundledShellLink } from '@/foundation/shell';
import { buttonVariants, cn, type ButtonVariant } from '@/foundation/ui';

export {
  Badge, Button, Card, CardContent, CardHeader, CardTitle, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle,
  EmptyState, Input, Label, PageContainer, PageHeader, Popover, PopoverContent, PopoverTrigger, Textarea, useToast,
} from '@/foundation/ui';

/** A link drawn as a button; inside the shell it opens the route's built-in page. */
export function BundledShellLinkButton({ href, variant = 'default', className, children }: { href: string; variant?: ButtonVariant; className?: string; children: ReactNode }) {
  return <BundledShellLink href={href} className={cn(buttonVariants({ variant }), className)}>{children}</BundledShellLink>;
}
