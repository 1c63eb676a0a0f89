'use client';

import { Camera } from 'lucide-react';
import { useRef, type RefObject } from 'react';
import { Button } from '@/foundation/ui';
import { decodeBarcodeFile } from './pictureDecoder';
import { refocusScanInput } from './useBarcodeWedge';

export interface CameraScanButtonProps {
  scanInputRef: RefObject<HTMLElement | null>;
  /** Kept for a native scanner, which this desktop does not have. */
  continuous?: boolean;
  onCode: (code: string) => void;
  /** Told when a chosen picture holds no readable code. */
  onNothingFound?: () => void;
  disabled?: boolean;
}

/** No native camera scanner on this desktop: a picture is chosen and its code read. */
export function hasNativeScanner(): boolean {
  return false;
}

/** Scans a barcode from a picture: the desktop's file chooser, then the code in the picture. */
export function CameraScanButton({ scanInputRef, onCode, onNothingFound, disabled }: CameraScanButtonProps) {
  const fileRef = useRef<HTMLInputElement>(null);
  const chosen = async (file: File | undefined) => {
    if (fileRef.current) fileRef.current.value = '';
    if (!file) return;
    const code = await decodeBarcodeFile(file);
    if (code) onCode(code);
    else onNothingFound?.();
    refocusScanInput(scanInputRef);
  };
  return (
    <>
      <input
        ref={fileRef}
        type="file"
        accept="image/*"
        className="sr-only"
        tabIndex={-1}
        aria-label="Barcode picture"
        data-testid="camera-scan-file"
        onChange={(event) => void chosen(event.target.files?.[0])}
      />
      <Button type="button" variant="outline" size="icon" disabled={disabled} title="Scan from a picture" aria-label="Scan from a picture" onClick={() => fileRef.current?.click()}>
        <Camera aria-hidden />
      </Button>
    </>
  );
}
