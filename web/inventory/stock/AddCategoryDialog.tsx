'use client';

import { useRef, useState } from 'react';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import { inventoryCategoriesForSector } from '../categories/categoryTree';
import type { ShopCategoryEntry } from '../categories/shopCategoryList';
import { catalogFailureText, sendJson } from './catalogApi';

export const ADD_CATEGORY_TEXTS = {
  title: 'Add custom category',
  description: 'Your own category appears everywhere — products, filters and reports.',
  field: 'Category name',
  submit: 'Add category',
  failed: 'Could not add the category',
} as const;

export const categoryAddedText = (name: string) => `Category "${name}" added`;
export const categoryExistsText = (name: string) => `A category named "${name}" already exists`;

/**
 * A name the shop can already file items under, by label or key and ignoring case: one of
 * its own, one its stock uses, or a built-in category of its trades.
 */
export function existingCategoryFor(name: string, list: readonly ShopCategoryEntry[], sectors: readonly string[]): boolean {
  const wanted = name.trim().toLowerCase();
  const known = [...list.map((c) => [c.key, c.label]), ...inventoryCategoriesForSector(sectors).map((c) => [c.id, c.label])];
  return known.some((pair) => pair.some((text) => text.trim().toLowerCase() === wanted));
}

export interface AddCategoryDialogProps {
  categories: readonly ShopCategoryEntry[];
  sectors: readonly string[];
  onAdded: (text: string) => Promise<void> | void;
  onClose: () => void;
}

/** "Add category": a category of the shop's own; a name it already has is refused before sending. */
export function AddCategoryDialog({ categories, sectors, onAdded, onClose }: AddCategoryDialogProps) {
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const inFlight = useRef(false);
  const trimmed = name.trim();

  const submit = async () => {
    if (inFlight.current || trimmed.length < 2) return;
    if (existingCategoryFor(trimmed, categories, sectors)) {
      setError(categoryExistsText(trimmed));
      return;
    }
    inFlight.current = true;
    setSending(true);
    setError(null);
    try {
      await sendJson('/api/v1/shop/categories', 'POST', { label: trimmed });
      await onAdded(categoryAddedText(trimmed));
      onClose();
    } catch (failure) {
      setError(catalogFailureText(failure, ADD_CATEGORY_TEXTS.failed));
    } finally {
      inFlight.current = false;
      setSending(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-md">
        <DialogHeader>
          <DialogTitle>{ADD_CATEGORY_TEXTS.title}</DialogTitle>
          <DialogDescription>{ADD_CATEGORY_TEXTS.description}</DialogDescription>
        </DialogHeader>
        <form
          className="space-y-2"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <Label htmlFor="custom-category-name">{ADD_CATEGORY_TEXTS.field}</Label>
          <Input
            id="custom-category-name"
            autoFocus
            maxLength={60}
            value={name}
            onChange={(event) => {
              setName(event.target.value);
              setError(null);
            }}
          />
          {error && (
            <p role="alert" className="text-sm text-destructive">
              {error}
            </p>
          )}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" disabled={trimmed.length < 2 || sending}>
              {ADD_CATEGORY_TEXTS.submit}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
