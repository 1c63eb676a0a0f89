import type { ComponentProps } from 'react';
import { EllipsisVertical } from 'lucide-react';

export function VerticalDotsIcon(props: ComponentProps<typeof EllipsisVertical>) {
  return <EllipsisVertical aria-hidden {...props} />;
}
