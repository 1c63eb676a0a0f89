import type { ComponentProps } from 'react';
import * as PopoverPrimitive from '@radix-ui/react-popover';
import { cn } from './cn';
import { stopWheelPropagation } from './scrollArea';

export const Popover = PopoverPrimitive.Root;
export const PopoverTrigger = PopoverPrimitive.Trigger;
export const PopoverAnchor = PopoverPrimitive.Anchor;

/** A floating panel, centred on its anchor 4 px away; wheel scrolling stays inside. */
export function PopoverContent({
  className,
  align = 'center',
  sideOffset = 4,
  onWheel,
  ...props
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        align={align}
        sideOffset={sideOffset}
        className={cn(
          'z-50 w-72 rounded-md border bg-popover p-4 text-popover-foreground shadow-md outline-none data-[state=open]:animate-kx-fade-in',
          className,
        )}
        onWheel={(event) => {
          onWheel?.(event);
          stopWheelPropagation(event);
        }}
        {...props}
      />
    </PopoverPrimitive.Portal>
  );
}
