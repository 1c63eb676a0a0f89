'use client';

import { useState } from 'react';
import { sanitizeRupeeInput } from '@/foundation/money';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import type { LineResolution, LinkableVariant, SimilarProductChoice } from './linkOrCreate';

export interface LinkOrCreateDialogProps {
  name: string;
  rateText: string;
  similar: SimilarProductChoice[];
  candidates: LinkableVariant[];
  onResolve: (resolution: LineResolution) => void;
  onCancel: () => void;
}

type Screen = 'choice' | 'link' | 'variant' | 'create';
const selectClass = 'h-10 w-full rounded-md border bg-background px-3 text-sm';
const sellOf = (text: string) => (text.trim() === '' || !Number.isFinite(Number(text)) ? null : Number(text));

/** "Link or create inventory": how one line that is not linked to stock updates inventory. */
export function LinkOrCreateDialog({ name, rateText, similar, candidates, onResolve, onCancel }: LinkOrCreateDialogProps) {
  const [screen, setScreen] = useState<Screen>(similar.length > 0 ? 'choice' : 'create');
  const [variantId, setVariantId] = useState('');
  const [productId, setProductId] = useState(similar[0]?.productId ?? '');
  const [size, setSize] = useState('');
  const [sell, setSell] = useState('');
  const back = similar.length > 0 && screen !== 'choice' ? <Button variant="outline" onClick={() => setScreen('choice')}>Back</Button> : null;
  const picked = candidates.find((v) => v.id === variantId) ?? null;
  return (
    <Dialog open onOpenChange={(open) => { if (!open) onCancel(); }}>
      <DialogContent className="max-w-lg">
        <DialogHeader>
          <DialogTitle>Link or create inventory</DialogTitle>
          <DialogDescription>{`${name} is not linked to stock yet. Choose how it should update inventory.`}</DialogDescription>
        </DialogHeader>
        <div className="space-y-3 text-sm">
          {screen === 'choice' ? (
            <>
              <p>Similar products already exist — you can link to a variant or add a new size.</p>
              <div className="grid gap-2">
                <Button variant="outline" onClick={() => setScreen('link')}>Link to existing variant</Button>
                <Button variant="outline" onClick={() => setScreen('variant')}>Add as new variant on existing product</Button>
                <Button variant="outline" onClick={() => setScreen('create')}>Create new product in inventory</Button>
              </div>
            </>
          ) : null}
          {screen === 'link' ? (
            candidates.length === 0 ? (
              <p className="text-muted-foreground">No matching variants — create new instead.</p>
            ) : (
              <div className="space-y-1">
                <Label htmlFor="link-variant">Variant</Label>
                <select id="link-variant" className={selectClass} value={variantId} onChange={(e) => setVariantId(e.target.value)}>
                  <option value="">Select variant…</option>
                  {candidates.map((v) => <option key={v.id} value={v.id}>{v.label}</option>)}
                </select>
              </div>
            )
          ) : null}
          {screen === 'variant' ? (
            <>
              <div className="space-y-1">
                <Label htmlFor="variant-product">Product</Label>
                <select id="variant-product" className={selectClass} value={productId} onChange={(e) => setProductId(e.target.value)}>
                  {similar.map((s) => <option key={s.productId} value={s.productId}>{[s.name, ...s.variantSummary].join(' · ')}</option>)}
                </select>
              </div>
              <div className="space-y-1"><Label htmlFor="variant-size">Size / variant label</Label><Input id="variant-size" value={size} placeholder="e.g. M, Blue" onChange={(e) => setSize(e.target.value)} /></div>
              <div className="space-y-1"><Label htmlFor="variant-sell">Sell price ₹ (optional)</Label><Input id="variant-sell" inputMode="decimal" value={sell} onChange={(e) => setSell(sanitizeRupeeInput(e.target.value))} /></div>
              <p className="text-muted-foreground">{`Purchase rate ₹${rateText} will update weighted average cost.`}</p>
            </>
          ) : null}
          {screen === 'create' ? (
            <>
              <div className="space-y-1"><Label htmlFor="create-name">Product name</Label><Input id="create-name" value={name} readOnly /></div>
              <div className="space-y-1"><Label htmlFor="create-size">Size / variant (optional)</Label><Input id="create-size" value={size} placeholder="Leave blank for single-SKU product" onChange={(e) => setSize(e.target.value)} /></div>
              <div className="space-y-1"><Label htmlFor="create-sell">Sell price ₹ (optional)</Label><Input id="create-sell" inputMode="decimal" value={sell} onChange={(e) => setSell(sanitizeRupeeInput(e.target.value))} /></div>
              <p className="text-muted-foreground">A barcode will be generated automatically. Stock increases by the purchase qty.</p>
            </>
          ) : null}
        </div>
        <DialogFooter>
          <Button variant="ghost" onClick={onCancel}>Cancel</Button>
          {back}
          {screen === 'link' && candidates.length > 0 ? (
            <Button disabled={!picked} onClick={() => picked && onResolve({ resolveAction: 'link_existing', inventoryItemId: picked.id, productName: picked.label })}>Link variant</Button>
          ) : null}
          {screen === 'variant' ? (
            <Button disabled={!productId} onClick={() => onResolve({ resolveAction: 'add_variant', productId, size: size.trim() || null, sellRupees: sellOf(sell) })}>Add variant</Button>
          ) : null}
          {screen === 'create' ? (
            <Button onClick={() => onResolve({ resolveAction: 'create_product', size: size.trim() || null, sellRupees: sellOf(sell) })}>Create product</Button>
          ) : null}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
