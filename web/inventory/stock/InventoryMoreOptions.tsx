'use client';

import { BarChart3, FolderPlus, MoreHorizontal, Wrench } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Button, Popover, PopoverContent, PopoverTrigger } from '@/foundation/ui';

export const INVENTORY_PAGE_TEXTS = {
  description: 'Manage products, stock levels, and barcodes in one place.',
  cashierDescription: 'Search products and check stock levels (read-only).',
  cashierBanner: 'Cashier mode — view only. Exit cashier mode to edit stock.',
  moreOptions: 'More options',
  stockReport: 'Stock report',
  addCategory: 'Add category',
  tools: 'Import & tools',
  dismiss: 'Dismiss',
  desktopFeature: 'Bulk CSV and inventory tools',
} as const;

export interface InventoryMoreOptionsProps {
  onStockReport: () => void;
  onAddCategory: () => void;
  onTools: () => void;
}

function Item({ icon, children, onSelect }: { icon: ReactNode; children: ReactNode; onSelect: () => void }) {
  return (
    <button
      type="button"
      role="menuitem"
      className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm outline-none hover:bg-accent focus-visible:bg-accent"
      onClick={onSelect}
    >
      {icon}
      {children}
    </button>
  );
}

/** The page's less frequent actions: the stock report, a category of the shop's own, the bulk tools. */
export function InventoryMoreOptions({ onStockReport, onAddCategory, onTools }: InventoryMoreOptionsProps) {
  const [open, setOpen] = useState(false);
  const pick = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button variant="outline" aria-haspopup="menu">
          <MoreHorizontal className="mr-1 h-4 w-4" />
          {INVENTORY_PAGE_TEXTS.moreOptions}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-56 p-1">
        <div role="menu" aria-label={INVENTORY_PAGE_TEXTS.moreOptions}>
          <Item icon={<BarChart3 className="h-4 w-4" />} onSelect={pick(onStockReport)}>
            {INVENTORY_PAGE_TEXTS.stockReport}
          </Item>
          <Item icon={<FolderPlus className="h-4 w-4" />} onSelect={pick(onAddCategory)}>
            {INVENTORY_PAGE_TEXTS.addCategory}
          </Item>
          <Item icon={<Wrench className="h-4 w-4" />} onSelect={pick(onTools)}>
            {INVENTORY_PAGE_TEXTS.tools}
          </Item>
        </div>
      </PopoverContent>
    </Popover>
  );
}
